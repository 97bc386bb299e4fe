// The expense list over 20 000 expenses with 60 000 lines, and the form of one expense of 200
// lines. Goals: `uitgaven` under 300 ms, `uitgave` of the 200-line expense under 20 ms. The
// peer of the list is one plain grouped sum over all lines: the floor of what it must read.
#include <benchmark/benchmark.h>

#include <memory>

#include "hulp.h"
#include "overname/nieuw.h"
#include "uitgaven/uitgaven.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

// The setup creates a database file, opens it and fills it in one transaction with small expenses
// of three lines and one large expense of 200. Three benchmarks share it: the list and the grouped
// sum go over all expenses, the form only over the large one, whose ID is kept in groot. The large
// expense is also part of the list, so the sum reads 60200 lines in 20001 groups.
constexpr int UITGAVEN = 20000;

struct Omgeving {
    bench_hulp::Werkmap map{"uitgaven"};
    // Empty until the constructor has made the file and can open it. Declared after map, so the
    // connection closes before the folder object is destroyed.
    std::unique_ptr<Db> db;
    std::int64_t groot = 0;
    Omgeving() {
        const auto pad = (map.map / "u.sqlite").string();
        zeker(database_nieuw_maken(pad));
        db = std::make_unique<Db>(zeker(Db::openen(pad)));
        zeker(db->exec(
            "PRAGMA foreign_keys = ON; BEGIN;"
            "INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Leverancier');"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 20) "
            "INSERT INTO kostenplaatsen (Code, Omschrijving) SELECT 4000 + n, 'Plek ' || n FROM r;"));
        // Half of the expenses are paid. Every third one has customer 1; the CASE has no ELSE, so
        // the others get NULL.
        zeker(db->uitvoeren(
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < ?1) "
            "INSERT INTO uitgaven (ID, CompanyID, Datum, Titel, IsBetaald, KlantID) "
            "SELECT n, NULL, date('2020-01-01', '+' || (n % 1500) || ' days'), 'Uitgave ' || n, n % 2, "
            "CASE WHEN n % 3 = 0 THEN 1 END FROM r",
            UITGAVEN));
        zeker(db->exec(
            "INSERT INTO uitgaveregels (UitgaveID, Volgorde, Omschrijving, KostenplaatsID, BetaaldVia, Aantal, "
            "PrijsExclBTW, BtwPercentage, IsBtwAftrekbaar) "
            "SELECT u.ID, v.n, 'Regel ' || v.n, (SELECT MIN(ID) FROM kostenplaatsen) + (u.ID + v.n) % 20, "
            "CASE v.n WHEN 1 THEN 'Bank' WHEN 2 THEN 'Kas' ELSE '' END, v.n, 12.345 * v.n, "
            "CASE v.n WHEN 1 THEN 21 WHEN 2 THEN 9 ELSE 0 END, v.n <> 3 "
            "FROM uitgaven u, (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3) v;"
            "INSERT INTO uitgavebijlagen (UitgaveID, Bestandsnaam, Data) SELECT ID, 'bon.pdf', zeroblob(2000) "
            "FROM uitgaven WHERE ID % 10 = 0;"
            "INSERT INTO uitgaven (Datum, Titel) VALUES ('2024-06-01', 'Groot');"));
        // Valid only right after the exec above, whose last insert is the large expense.
        groot = db->laatste_id();
        // Quantity 1 at price n for n 1 to 200 adds up to 20100 excluding VAT.
        zeker(db->uitvoeren(
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 200) "
            "INSERT INTO uitgaveregels (UitgaveID, Volgorde, Omschrijving, KostenplaatsID, Aantal, PrijsExclBTW, "
            "BtwPercentage) SELECT ?1, n, 'Regel ' || n, (SELECT MIN(ID) FROM kostenplaatsen) + n % 20, 1, n, 21 FROM r",
            groot));
        zeker(db->exec("COMMIT; ANALYZE;"));
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_UitgavenLijst(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = uitgaven_lijst(*o.db);
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_UitgavenLijst)->Unit(benchmark::kMillisecond);

void BM_PeerRegelsOptellen(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        // SQLite produces rows as they are asked for, so the loop steps to the end to make the
        // query read everything. Adding up column 1 gives the loop a result to keep.
        auto s = zeker(o.db->prepare("SELECT UitgaveID, sum(TotaalExclBTW), sum(TotaalInclBTW) FROM uitgaveregels "
                                     "GROUP BY UitgaveID"));
        double som = 0;
        while (zeker(s.stap())) som += s.getal(1);
        benchmark::DoNotOptimize(som);
    }
}
BENCHMARK(BM_PeerRegelsOptellen)->Unit(benchmark::kMillisecond);

void BM_UitgaveFormulier200Regels(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = uitgave_formulier(*o.db, o.groot);
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_UitgaveFormulier200Regels)->Unit(benchmark::kMillisecond);

}  // namespace
