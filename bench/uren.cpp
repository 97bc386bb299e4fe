// The rate proposal that the quick entry asks on every change, and the save of one hours
// entry, over a database with 200 customers, 50 projects, 20 employees and 20 000 entries.
// Goals: `uren_tarief` within 1 ms and within 3x of its peer, one prepared SELECT of the same
// three rate rows; `uur_opslaan` within 2 ms and within 2x of its peer, a bare INSERT of the
// same row in its own transaction.
#include <benchmark/benchmark.h>

#include "hulp.h"
#include "uren/invoer.h"
#include "uren/tarieven.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

struct Omgeving {
    bench_hulp::NieuweDatabase n{"uren"};
    Db& db = n.db;
    Omgeving() {
        zeker(db.exec(
            "PRAGMA foreign_keys = ON; BEGIN;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 200) "
            "INSERT INTO klanten (KlantID, Bedrijfsnaam) SELECT n, 'Klant ' || n FROM r;"
            "INSERT INTO klanttarieven (KlantID, UurTarief, KmTarief) SELECT KlantID, 70 + KlantID % 10, NULL FROM klanten "
            "WHERE KlantID % 2 = 0;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 50) "
            "INSERT INTO projecten (ID, Naam, KlantID, KmTarief) SELECT n, 'Project ' || n, n, 0.3 FROM r;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 20) "
            "INSERT INTO medewerkers (ID, Naam, UurTarief) SELECT n, 'Medewerker ' || n, 50 + n FROM r;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 20000) "
            "INSERT INTO uren (Datum, Begin, Eind, Minuten, KlantID, ProjectID, MedewerkerID, Omschrijving, Tarief) "
            "SELECT date('2023-01-01', '+' || (n % 700) || ' days'), '09:00', '11:30', 150, 1 + n % 200, "
            "CASE WHEN n % 3 = 0 THEN 1 + n % 50 END, 1 + n % 20, 'Werk ' || n, 65 FROM r;"
            "COMMIT; ANALYZE;"));
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void UrenTarief(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = uren_tarief(o.db, 42, 7, 3);
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(UrenTarief)->Unit(benchmark::kMicrosecond);

void UrenTariefPeer(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto s = zeker(o.db.prepare("SELECT UurTarief, KmTarief FROM projecten WHERE ID = ?1 UNION ALL "
                                    "SELECT UurTarief, KmTarief FROM klanttarieven WHERE KlantID = ?2 UNION ALL "
                                    "SELECT UurTarief, KmTarief FROM medewerkers WHERE ID = ?3"));
        s.binden(std::int64_t{7}, std::int64_t{42}, std::int64_t{3});
        double som = 0;
        while (zeker(s.stap())) som += s.getal(0) + s.getal(1);
        benchmark::DoNotOptimize(som);
    }
}
BENCHMARK(UrenTariefPeer)->Unit(benchmark::kMicrosecond);

const Json& invoer() {
    static const Json a{{"datum", "2024-03-05"}, {"begin", "09:00"}, {"eind", "11:30"}, {"klantId", 42},
                        {"projectId", 7},        {"medewerkerId", 3},  {"omschrijving", "Schilderwerk"},
                        {"tarief", 72}};
    return a;
}

void UurOpslaan(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = uur_opslaan(o.db, invoer(), "PC1", 1709629200);
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(UurOpslaan)->Unit(benchmark::kMicrosecond);

void UurOpslaanPeer(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        Transactie t(o.db);
        zeker(o.db.uitvoeren(
            "INSERT INTO uren (Datum, Begin, Eind, Minuten, KlantID, LocatieID, ProjectID, MedewerkerID, Omschrijving, "
            "Tarief, IsDeclarabel, GewijzigdOp, GewijzigdDoor) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
            "2024-03-05", "09:00", "11:30", std::int64_t{150}, std::int64_t{42}, nullptr, std::int64_t{7},
            std::int64_t{3}, "Schilderwerk", 72.0, true, "2024-03-05 10:00:00", "PC1"));
        zeker(t.commit());
    }
}
BENCHMARK(UurOpslaanPeer)->Unit(benchmark::kMicrosecond);

}  // namespace
