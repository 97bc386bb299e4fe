// Readiness of an invoice for Peppol: `peppol_stand` of one invoice of 500 lines, asked on
// every preview (goal under 30 ms). Its peer is `ubl_maken` of the same invoice, which the
// readiness builds anyway: the ratio shows what the check, the read-back of the parties and
// the earlier sendings add.
#include <benchmark/benchmark.h>

#include "hulp.h"
#include "peppol/gereedheid.h"
#include "peppol/peppol_sleutels.h"
#include "peppol/ubl.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

// Sets both the number of lines inserted and the invoice total, so the two stay in step when it
// changes.
constexpr int REGELS = 500;

// One company, one customer with one location, and one invoice with key 1, the document both
// benchmarks ask for.
struct Omgeving {
    bench_hulp::NieuweDatabase n{"peppol"};
    Db& db = n.db;
    Omgeving() {
        // Both tables are emptied first, so that the inserts below can use key 1 whatever a new
        // database already holds there.
        zeker(db.exec("BEGIN; DELETE FROM company; DELETE FROM klanten;"));
        zeker(db.exec(bench_hulp::rijen_sql(
            db, "company", 1, "CompanyID, CompanyName, Adres, Postcode, Woonplaats, LandID, KvKnummer, BTWnr, BankRekening",
            "n, 'Acme', 'Straat 1', '1234 AB', 'Utrecht', 146, '12345678', 'NL812345678B01', 'NL91ABNA0417164300'")));
        zeker(db.exec("INSERT INTO klanten (KlantID, Bedrijfsnaam, BtwNummer, KvKnummer) VALUES (1, 'Klant BV', 'NL123456789B01', '87654321')"));
        zeker(db.exec(bench_hulp::rijen_sql(db, "klantlocaties", 1, "LocatieID, KlantID, Adres, Postcode, Plaats, LandID",
                                            "1, 1, 'Damrak 5', '1012 LG', 'Amsterdam', 146")));
        // The header total is worked out from the line count: 500 * 12.1 = 6050, the sum of
        // TotaalPrijsInclBTW over the lines below.
        zeker(db.exec(bench_hulp::kaarten_sql(
            db, 1,
            "CardsHandle, MasterID, CardType, CardStatus, CardID, FullCardID, CardDatum, KlantID, LocatieID, "
            "CompanyID, Valuta, TotaalBedragInclBTW",
            "n, n, 0, 2, n, '2024-1', '2024-03-01', 1, 1, 1, 'EUR', " + std::to_string(REGELS) + " * 12.1")));
        // Each line is 1 piece at 10 with 21% on top, so 12.1; without a discount the
        // zonderKorting columns repeat the same amounts.
        zeker(db.exec(bench_hulp::rijen_sql(
            db, "cardlines", REGELS,
            "CardsHandle, SortOrder, BtwCode, Omschrijving, Hoeveelheid, EenheidsBtwPercentage, EenheidsPrijsExclBTW, "
            "TotaalPrijsExclBTW, TotaalPrijsInclBTW, TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting",
            "1, n, 1, 'Regel ' || n, 1, 21, 10, 10, 12.1, 10, 12.1")));
        // Three earlier sendings of the same invoice, m1 to m3, dated 45001 to 45003, give the
        // readiness a history to read.
        zeker(db.exec(bench_hulp::rijen_sql(db, "peppolcards", 3, "CardsHandle, InvoiceID, DateCreate",
                                            "1, 'm' || n, 45000 + n")));
        // ANALYZE runs after the commit, when the tables are filled, so that the planner's
        // statistics describe these rows.
        zeker(db.exec("COMMIT; ANALYZE;"));
    }
};

// Built on the first call and shared by both benchmarks, which fetch it before their loop so that
// filling the database is not timed.
Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_PeppolStand500(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        // The document key is read again in each round, so its cost is part of the measured time.
        auto r = peppol_stand(o.db, *peppol_documentsleutel_voorlezen(o.db, Sleutelbos{SleutelbosSoort::bestand}, 1), 1);
        // A reported problem fails the run just as an error does: the time should be that of an
        // invoice found ready.
        if (!r) st.SkipWithError(r.error().c_str());
        else if (!(*r)["probleem"].is_null()) st.SkipWithError((*r)["probleem"].dump().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PeppolStand500)->Unit(benchmark::kMillisecond);

void BM_PeerUblMaken500(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = ubl_maken(o.db, 1);
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PeerUblMaken500)->Unit(benchmark::kMillisecond);

}  // namespace
