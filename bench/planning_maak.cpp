// Making the invoice of a period from a base invoice of 200 lines (goal: under 50 ms). Each
// run makes the schedule's next period, so the database grows by one invoice per run as it
// does in use. The peer is the bare copy of the 200 lines with one INSERT ... SELECT: the
// floor of any way to make the invoice.
#include <benchmark/benchmark.h>

#include "db/db.h"
#include "hulp.h"
#include "termijnen/planning.h"
#include "termijnen/planning_maak.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

constexpr int REGELS = 200;

// The fill runs in one transaction, so the 200 separate line inserts share a single commit. Each
// id is read right after its own insert, before a later insert moves the last id on.
struct Omgeving : bench_hulp::NieuweDatabase {
    std::int64_t basis = 0, planning_id = 0;
    Omgeving() : NieuweDatabase("planning-maak") {
        zeker(db.exec("PRAGMA foreign_keys = ON; BEGIN;"
                      "INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Acme BV');"
                      "INSERT INTO cards (MasterID, CardType, CardStatus, KlantID, CardDatum, CardID, IntroTekst) VALUES "
                      "(1, 0, 5, 1, '2027-01-01', -1, '<p>Huur [*PERIODE*]</p>');"));
        basis = db.laatste_id();
        for (int r = 0; r < REGELS; ++r)
            zeker(db.uitvoeren("INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, Hoeveelheid, "
                               "EenheidsPrijsExclBTW, EenheidsBtwPercentage, BtwCode, TotaalPrijsExclBTW, TotaalPrijsInclBTW, "
                               "TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting, DatumLevering) VALUES "
                               "(?1, ?2, ?3, 2, 12.5, 21, 1, 25, 30.25, 25, 30.25, ?4)",
                               basis, r, r % 10 == 0 ? "Huur [*PERIODE*]" : "Regel " + std::to_string(r),
                               r % 2 == 0 ? std::optional<std::string>("2027-01-01") : std::nullopt));
        zeker(db.uitvoeren("INSERT INTO factuurplanning (CardsHandle, Naam, Eenheid, Elke, Anker, AangemaaktOp) VALUES "
                           "(?1, 'Huur', 'dag', 1, '2027-01-01', '2027-01-01 00:00:00')",
                           basis));
        planning_id = db.laatste_id();
        zeker(db.exec("COMMIT"));
    }
};

// Both benchmarks share this database. It is built at the first call, before the timed loop
// starts, and invoices made in earlier runs stay in it.
Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_PlanningMaak200Regels(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        // The schedule is loaded anew because its current step gives the period to make; a step
        // kept from before the loop would ask for the same period every time. This lookup stays
        // off the clock.
        st.PauseTiming();
        auto p = zeker(planning_laden(o.db, o.planning_id));
        const std::string periode = iso_datum(*periode_begin(p, p.stap));
        st.ResumeTiming();
        auto r = planning_maak(o.db, o.planning_id, periode, false, "Bench");
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}

void BM_Referentie_RegelsKopieren(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        // The copy goes to the same CardsHandle it reads from, so the rollback keeps the base
        // invoice at 200 lines; with a commit the next run would copy 400, then 800. BEGIN and
        // ROLLBACK count in the timing.
        zeker(o.db.exec("BEGIN"));
        zeker(o.db.uitvoeren("INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, Hoeveelheid, "
                             "EenheidsPrijsExclBTW, EenheidsBtwPercentage, BtwCode, TotaalPrijsExclBTW, TotaalPrijsInclBTW, "
                             "TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting, DatumLevering) "
                             "SELECT ?1, SortOrder, Omschrijving, Hoeveelheid, EenheidsPrijsExclBTW, EenheidsBtwPercentage, "
                             "BtwCode, TotaalPrijsExclBTW, TotaalPrijsInclBTW, TotaalPrijsExclBTWzonderKorting, "
                             "TotaalPrijsInclBTWzonderKorting, DatumLevering FROM cardlines WHERE CardsHandle = ?1 "
                             "ORDER BY SortOrder, UniquePK",
                             o.basis));
        zeker(o.db.exec("ROLLBACK"));
    }
}

}  // namespace

BENCHMARK(BM_PlanningMaak200Regels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Referentie_RegelsKopieren)->Unit(benchmark::kMillisecond);
