// The project list and the project detail over 1 000 projects (two parts each), 20 000 linked
// invoices of two lines, 100 000 hours entries and 5 000 expenses with a line each; project 1
// has 2 000 more linked documents.
// Goals: `projecten` within 500 ms and within 3x of its peer, bare SQLite sums of the same
// invoice lines, hours and expense lines per project; `project_detail` of project 1 within 100 ms.
#include <benchmark/benchmark.h>

#include "hulp.h"
#include "uren/projectlijst.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

// Seeds one database that the three benchmarks share, so the list, its peer and the detail all run
// over the same rows. The benchmarks only read it: a write in one of them would change what the
// others measure.
struct Omgeving {
    bench_hulp::NieuweDatabase n{"projecten"};
    // Bound to a member of `n`, so `n` has to stay declared above it: members are initialised in
    // declaration order.
    Db& db = n.db;
    Omgeving() {
        // The order of the inserts matters: the parts select from `projecten`, the invoice lines
        // from `cards` and the expense lines from `uitgaven`, so each source must be filled first.
        // The two lines of a card add up to 60 + 40 = 100, and the discount of 10 gives the stored
        // 90, or 108.9 with 21 % VAT. Hours entry n goes to project 1 + n % 1000, so each project
        // gets 100 entries. ANALYZE comes last, so that the planner's statistics describe the
        // filled tables.
        zeker(db.exec(
            "BEGIN;"
            "INSERT OR IGNORE INTO company (CompanyID, CompanyName) VALUES (1, 'Eigen');"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 200) "
            "INSERT INTO klanten (KlantID, Bedrijfsnaam) SELECT n, 'Klant ' || n FROM r;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 1000) "
            "INSERT INTO projecten (ID, Naam, KlantID, StartDatum, EindDatum) SELECT n, 'Project ' || n, 1 + n % 200, "
            "'2024-01-01', '2024-12-31' FROM r;"
            "INSERT INTO projectonderdelen (ProjectID, Volgorde, Naam, Soort, BudgetBedrag, BudgetUren, AangemaaktOp) "
            "SELECT ID, 1, 'Alles', 'alles', 10000, 100, '2024-01-01' FROM projecten;"
            "INSERT INTO projectonderdelen (ProjectID, Volgorde, Naam, Soort, KostenplaatsID, BudgetKosten, AangemaaktOp) "
            "SELECT ID, 2, 'Kosten', 'kostenplaats', NULL, 500, '2024-01-01' FROM projecten;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 22000) "
            "INSERT INTO cards (CardsHandle, MasterID, KlantID, CompanyID, CardType, CardStatus, CardID, FullCardID, "
            "CardDatum, TotaalBedragExclBTW, TotaalBedragInclBTW, KortingOpTotaalBedrag, ProjectID) "
            "SELECT n, n, CASE WHEN n > 20000 THEN 2 ELSE 1 + (n % 1000) % 200 END, 1, 0, 2, n, 'F-' || n, "
            "date('2024-01-01', '+' || (n % 300) || ' days'), 90, 108.9, 10, CASE WHEN n > 20000 THEN 1 ELSE 1 + n % 1000 END "
            "FROM r;"
            "INSERT INTO cardlines (CardsHandle, SortOrder, CardLineType, IsTextRegel, TotaalPrijsExclBTW, Hoeveelheid, "
            "DatumLevering) SELECT CardsHandle, 1, 0, 0, 60, 2, '1899-12-30' FROM cards;"
            "INSERT INTO cardlines (CardsHandle, SortOrder, CardLineType, IsTextRegel, TotaalPrijsExclBTW, Hoeveelheid, "
            "DatumLevering) SELECT CardsHandle, 2, 0, 0, 40, 1, '1899-12-30' FROM cards;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 100000) "
            "INSERT INTO uren (Datum, Minuten, ProjectID, Tarief, IsDeclarabel) "
            "SELECT date('2024-01-01', '+' || (n % 300) || ' days'), 60 + n % 120, 1 + n % 1000, 65, n % 5 <> 0 FROM r;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 5000) "
            "INSERT INTO uitgaven (ID, Datum, Titel, ProjectID) SELECT n, date('2024-01-01', '+' || (n % 300) || ' days'), "
            "'Uitgave ' || n, 1 + n % 1000 FROM r;"
            "INSERT INTO uitgaveregels (UitgaveID, PrijsExclBTW, BtwPercentage, IsBtwAftrekbaar) "
            "SELECT ID, 100, 21, ID % 2 FROM uitgaven;"
            "COMMIT; ANALYZE;"));
    }
};

// The static is built on the first call. Each benchmark calls this before its loop, which keeps
// the seeding out of the measured time.
Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void Projecten(benchmark::State& state) {
    auto& o = omgeving();
    for (auto _ : state) {
        // The fixed date lies within the 2024 span of every project, so the outcome does not
        // depend on the day of the run.
        auto r = zeker(projecten(o.db, "2024-06-01"));
        benchmark::DoNotOptimize(r);
        if (r.size() != 1000) state.SkipWithError("niet alle projecten");
    }
}
BENCHMARK(Projecten)->Unit(benchmark::kMillisecond);

// Bare SQLite: the invoice lines, hours and expense lines summed per project.
void ProjectenPeer(benchmark::State& state) {
    auto& o = omgeving();
    for (auto _ : state) {
        // Adds up money, quantities and hours alike. The total has no meaning of its own; it makes
        // the loop read both sums of every row.
        double som = 0;
        // Each query yields a project and two values, the last one with a constant 0, so that one
        // loop can read all three.
        for (const char* sql :
             {"SELECT c.ProjectID, SUM(l.TotaalPrijsExclBTW), SUM(l.Hoeveelheid) FROM cards c JOIN cardlines l ON "
              "l.CardsHandle = c.CardsHandle WHERE c.ProjectID > 0 AND c.CardType = 0 GROUP BY c.ProjectID",
              "SELECT ProjectID, SUM(Uren), SUM(Bedrag) FROM uren WHERE ProjectID IS NOT NULL GROUP BY ProjectID",
              "SELECT u.ProjectID, SUM(r.TotaalExclBTW), 0 FROM uitgaveregels r JOIN uitgaven u ON u.ID = r.UitgaveID "
              "WHERE u.ProjectID IS NOT NULL GROUP BY u.ProjectID"}) {
            // Prepared anew in every round, so the peer's time includes compiling its SQL.
            auto s = zeker(o.db.prepare(sql));
            while (zeker(s.stap())) som += s.getal(1) + s.getal(2);
        }
        benchmark::DoNotOptimize(som);
    }
}
BENCHMARK(ProjectenPeer)->Unit(benchmark::kMillisecond);

void ProjectDetail2000(benchmark::State& state) {
    auto& o = omgeving();
    for (auto _ : state) {
        // Project 1 is the heavy case: the others have 20 documents each.
        auto r = zeker(project_detail(o.db, 1, "2024-06-01"));
        benchmark::DoNotOptimize(r);
        // Cards 1000, 2000 up to 20000 give project 1 its first 20 documents, and cards 20001 to
        // 22000 the other 2 000. Change this number along with the seed.
        if (r["documenten"]["rows"].size() != 2020) state.SkipWithError("niet alle documenten");
    }
}
BENCHMARK(ProjectDetail2000)->Unit(benchmark::kMillisecond);

}  // namespace
