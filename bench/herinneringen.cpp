// Speed of the overdue list (`herinneringen`, also behind every dashboard refresh) over 2 000
// overdue invoices of 500 customers among 10 000 documents, with 3 000 history rows; goal
// 150 ms. The peer reads the same two queries (history and invoices) and every customer once
// with klant_lezen, without building any row: what the list pays before its own work.
#include <benchmark/benchmark.h>

#include <string>

#include "betalingen/herinneringen.h"
#include "hulp.h"
#include "klant/klant.h"

using namespace vz;
using namespace vz::bench_hulp;

namespace {

// One in five documents is open, so 10000 / 5 = 2000 invoices, and 2000 / 500 = 4 per customer. A
// change to either number shifts the row counts that the goal is stated for.
constexpr int DOCUMENTEN = 10000, KLANTEN = 500;

// The function-local statics fill the file on the first call and hand the same database to both
// benchmarks. Each calls this before its timed loop, so the filling is not measured.
Db& database() {
    static NieuweDatabase n("herinneringen");
    static bool klaar = [] {
        Db& d = n.db;
        zeker(d.exec("PRAGMA foreign_keys = OFF"));
        Transactie t(d);
        // Every third customer has an empty company name, so the name falls back to the person:
        // customer 3 shows as 'Persoon 3', customer 4 as 'Relatie 4'.
        zeker(d.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                     std::to_string(KLANTEN) +
                     ") INSERT INTO klanten (KlantID, Bedrijfsnaam, VolledigeNaam, VisibilityFilter) "
                     "SELECT n, CASE WHEN n % 3 = 0 THEN '' ELSE 'Relatie ' || n END, 'Persoon ' || n, 0 FROM r"));
        zeker(d.exec(rijen_sql(d, "klantemail", KLANTEN, "KlantID, Email, IsUseOnFactuurEmail",
                               "n, 'boek' || n || '@relatie.nl', n % 2")));
        // Every fifth document is open and overdue, four of them per customer; the others are paid.
        zeker(d.exec(kaarten_sql(d, DOCUMENTEN,
                                 "CardsHandle, MasterID, KlantID, CompanyID, CardType, CardStatus, CardID, FullCardID, "
                                 "CardDatum, VervalDatum, TotaalBedragInclBTW, HerinneringSeverity",
                                 "n, n, 1 + (n / 5) % " + std::to_string(KLANTEN) +
                                     ", 1, 0, CASE WHEN n % 5 = 0 THEN 10 + n % 3 ELSE 0 END, n, 'F2024-' || n, "
                                     "date('2024-01-01', '+' || (n % 300) || ' days'), date('2024-01-31', '+' || (n % "
                                     "300) || ' days'), 50 + (n % 977), CASE WHEN n % 5 = 0 THEN n % 4 ELSE 0 END")));
        // Documents outside the multiples of five are paid in full, which leaves nothing
        // outstanding on them.
        zeker(d.exec("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan) "
                     "SELECT CardsHandle, TotaalBedragInclBTW, 'Bank', '2024-05-02' FROM cards WHERE CardsHandle % 5 <> 0"));
        // An invoice gets one row for each step up to its HerinneringSeverity: 500 invoices each
        // at 0, 1, 2 and 3 give 500 * (1 + 2 + 3) = 3000 rows. Steps lie 20 days apart, and
        // ExtraInfo is the date nine days after the event: for a document of 2024-01-01, step 1
        // falls on 2024-03-01 with 2024-03-10.
        zeker(d.exec("INSERT INTO cardactionlog (CardsHandle, LoginUserID, Category, EventDate, Omschrijving, ExtraInfo, "
                     "Door) SELECT CardsHandle, 0, s.stap, julianday(CardDatum) - 2415018.5 + 40 + s.stap * 20, '', "
                     "date(CardDatum, '+' || (49 + s.stap * 20) || ' days'), '' FROM cards, (SELECT 1 AS stap UNION "
                     "SELECT 2 UNION SELECT 3) s WHERE CardsHandle % 5 = 0 AND s.stap <= HerinneringSeverity"));
        zeker(t.commit());
        // Run after the filling, so the query planner has statistics of the real row counts.
        zeker(d.exec("ANALYZE"));
        return true;
    }();
    (void)klaar;
    return n.db;
}

void Herinneringen(benchmark::State& state) {
    Db& db = database();
    // A fixed day keeps the outcome equal between runs. The last open invoice falls due on
    // 2024-11-21, so all 2000 are overdue by then.
    const std::int64_t vandaag = *herinner_dag("2025-01-15");
    std::size_t rijen = 0, aan_de_beurt = 0;
    for (auto _ : state) {
        Json a = zeker(herinneringen_lijst(db, vandaag));
        rijen = a["rijen"].size();
        // Reset each round, so the counter gives the number in one answer, not a sum over the
        // rounds.
        aan_de_beurt = 0;
        for (const auto& r : a["rijen"]) aan_de_beurt += r["aanDeBeurt"].get<bool>();
        benchmark::DoNotOptimize(a);
    }
    state.counters["rijen"] = static_cast<double>(rijen);
    state.counters["aanDeBeurt"] = static_cast<double>(aan_de_beurt);
}

// The peer: both queries with every column taken, and each customer read once.
void HerinneringenAlleenLezen(benchmark::State& state) {
    Db& db = database();
    for (auto _ : state) {
        std::size_t n = 0;
        auto h = zeker(db.prepare(
            "SELECT CardsHandle, Category, EventDate, ExtraInfo FROM cardactionlog WHERE Category IN (1, 2, 3) AND "
            "CardsHandle IS NOT NULL ORDER BY EventDate, UniquePK"));
        while (zeker(h.stap())) n += h.tekst_zicht(3).size() + static_cast<std::size_t>(h.geheel(0));
        // Paid documents have CardStatus 0, which the status list lets through; the condition on
        // Openstaand is what drops them.
        auto s = zeker(db.prepare(
            "SELECT c.CardsHandle, IFNULL(c.FullCardID, ''), IFNULL(c.CardDatum, ''), IFNULL(c.VervalDatum, ''), "
            "f.Openstaand, c.KlantID, CASE WHEN TRIM(IFNULL(k.Bedrijfsnaam, '')) = '' THEN IFNULL(k.VolledigeNaam, '') "
            "ELSE k.Bedrijfsnaam END, IFNULL(c.HerinneringSeverity, 0), IFNULL(c.Valuta, ''), c.CardStatus FROM cards c "
            "JOIN factuurstand f ON f.CardsHandle = c.CardsHandle LEFT JOIN klanten k ON k.KlantID = c.KlantID WHERE "
            "c.CardType = 0 AND f.Openstaand > 0 AND c.KlantID > 0 AND c.CardStatus IN (0, 9, 10, 11, 12, 13) AND NOT "
            "EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) ORDER BY c.VervalDatum, "
            "c.CardsHandle"));
        // The bound 10 matches the columns selected above and must change with them.
        while (zeker(s.stap()))
            for (int c = 0; c < 10; ++c) n += s.tekst_zicht(c).size();
        // Customer numbers run from 1 to KLANTEN without gaps, as filled above.
        for (int k = 1; k <= KLANTEN; ++k) benchmark::DoNotOptimize(zeker(klant_lezen(db, k)));
        benchmark::DoNotOptimize(n);
    }
}

}  // namespace

BENCHMARK(Herinneringen)->Unit(benchmark::kMillisecond);
BENCHMARK(HerinneringenAlleenLezen)->Unit(benchmark::kMillisecond);
