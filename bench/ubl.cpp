// The e-invoice writer: `ubl_maken` of one invoice of 500 lines (goal under 20 ms) and
// `export_ubl` of 5 000 invoices of 5 lines (goal under 10 s). The peer of each is the
// totals engine over the same invoices, which the writer calls anyway: the floor of reading
// the lines once. The ratio is what to watch.
#include <benchmark/benchmark.h>

#include "hulp.h"
#include "peppol/ubl.h"
#include "verkoop/berekening.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

// Two pairs of benchmarks share one database of 5001 invoices: handles 1 to 5000 with REGELS lines
// each, and handle FACTUREN + 1 with GROOT lines. One pair works on the large invoice alone, the
// other on all of them, the large one included. The amounts on the invoice heads are computed from
// the same constants as the lines, so both must change together. The database is built at the
// first call of omgeving(), before a timed loop starts.
constexpr int FACTUREN = 5000, REGELS = 5, GROOT = 500;

struct Omgeving {
    bench_hulp::NieuweDatabase n{"ubl"};
    // A short name for the connection inside n. It must be declared after n, since members are
    // initialised in order of declaration.
    Db& db = n.db;
    Omgeving() {
        // Empties both tables first, so the company and the customer inserted next are their only
        // rows and ID 1 is free for each.
        zeker(db.exec("BEGIN; DELETE FROM company; DELETE FROM klanten;"));
        zeker(db.exec(bench_hulp::rijen_sql(
            db, "company", 1, "CompanyID, CompanyName, Adres, Postcode, Woonplaats, LandID, KvKnummer, BTWnr, BankRekening",
            "n, 'Acme', 'Straat 1', '1234 AB', 'Utrecht', 146, '12345678', 'NL888877666B01', 'NL91ABNA0417164300'")));
        zeker(db.exec("INSERT INTO klanten (KlantID, Bedrijfsnaam, BtwNummer, KvKnummer) VALUES "
                      "(1, 'Klant BV', 'NL123456789B01', '87654321')"));
        zeker(db.exec(bench_hulp::rijen_sql(db, "klantlocaties", 1, "LocatieID, KlantID, Adres, Postcode, Plaats, LandID",
                                            "1, 1, 'Damrak 5', '1012 LG', 'Amsterdam', 146")));
        // Invoice n has 5 lines; invoice FACTUREN + 1 has 500.
        zeker(db.exec(bench_hulp::kaarten_sql(
            db, FACTUREN + 1,
            "CardsHandle, MasterID, CardType, CardStatus, CardID, FullCardID, CardDatum, VervalDatum, KlantID, "
            "LocatieID, CompanyID, Valuta, TotaalBedragInclBTW",
            "n, n, 0, 2, n, '2024-' || n, date('2024-01-01', '+' || (n % 360) || ' days'), NULL, 1, 1, 1, 'EUR', "
            "CASE WHEN n > " + std::to_string(FACTUREN) + " THEN " + std::to_string(GROOT) + " * 12.1 ELSE " +
                std::to_string(REGELS) + " * 12.1 END")));
        // Integer division hands out the lines in fives: n 1 to 5 go to invoice 1, n 6 to invoice
        // 2, n 25000 to invoice 5000. The large invoice gets none here. Five lines of 12.10 make
        // the 60.50 on the invoice head.
        zeker(db.exec(bench_hulp::rijen_sql(
            db, "cardlines", FACTUREN * REGELS,
            "CardsHandle, SortOrder, BtwCode, Omschrijving, Hoeveelheid, EenheidsBtwPercentage, EenheidsPrijsExclBTW, "
            "TotaalPrijsExclBTW, TotaalPrijsInclBTW, TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting",
            "(n - 1) / " + std::to_string(REGELS) + " + 1, n, 1, 'Regel ' || n, 1, 21, 10, 10, 12.1, 10, 12.1")));
        // All 500 lines go to the last invoice, 6050 in total. The descriptions hold angle
        // brackets, so the writer also has markup characters to deal with in every line.
        zeker(db.exec(bench_hulp::rijen_sql(
            db, "cardlines", GROOT,
            "CardsHandle, SortOrder, BtwCode, Omschrijving, Hoeveelheid, EenheidsBtwPercentage, EenheidsPrijsExclBTW, "
            "TotaalPrijsExclBTW, TotaalPrijsInclBTW, TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting",
            std::to_string(FACTUREN + 1) + ", n, 1, 'Regel <b>' || n || '</b>', 1, 21, 10, 10, 12.1, 10, 12.1")));
        zeker(db.exec("COMMIT; ANALYZE;"));
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_UblMaken500(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = ubl_maken(o.db, FACTUREN + 1);
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_UblMaken500)->Unit(benchmark::kMillisecond);

void BM_PeerTotalen500(benchmark::State& st) {
    auto& o = omgeving();
    // The same invoice as in BM_UblMaken500, so the two times can be divided by each other.
    for (auto _ : st) benchmark::DoNotOptimize(document_totalen(o.db, FACTUREN + 1, VOORSCHOT_VRAAG));
}
BENCHMARK(BM_PeerTotalen500)->Unit(benchmark::kMillisecond);

void BM_ExportUbl5000(benchmark::State& st) {
    auto& o = omgeving();
    // The period covers every invoice: the setup adds n % 360 days to 1 January 2024, so the last
    // date is 25 December. A narrower period would fail the count of 5001 files below.
    const Json args{{"van", "2024-01-01"}, {"tot", "2024-12-31"}};
    for (auto _ : st) {
        auto r = export_ubl(o.db, args);
        if (!r) st.SkipWithError(r.error().c_str());
        else if ((*r)["bestanden"].size() != FACTUREN + 1) st.SkipWithError("niet alles geschreven");
        benchmark::DoNotOptimize(r);
    }
}
// Two passes are fixed here and for the peer, instead of leaving the number to the library.
BENCHMARK(BM_ExportUbl5000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PeerTotalen5000(benchmark::State& st) {
    auto& o = omgeving();
    // Handles run from 1 without gaps, so this loop visits the same 5001 invoices as the export.
    for (auto _ : st)
        for (int h = 1; h <= FACTUREN + 1; ++h) benchmark::DoNotOptimize(document_totalen(o.db, h, VOORSCHOT_VRAAG));
}
BENCHMARK(BM_PeerTotalen5000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
