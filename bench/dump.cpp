// Replaying a legacy dump: throughput of the reader against inserting the same rows directly
// through prepared statements (the floor any replay has to pay). The dump size comes from
// VZ_BENCH_DUMP_MB (default 64); the goal is 500 MB in under 90 s with peak memory under twice
// the dump, so a 64 MB run should take well under 12 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "db/db.h"
#include "overname/dump.h"

namespace {

std::size_t doelgrootte() {
    const char* mb = std::getenv("VZ_BENCH_DUMP_MB");
    return static_cast<std::size_t>(mb ? std::atoi(mb) : 64) << 20;
}

struct Rij {
    std::int64_t id;
    std::string naam;
    double bedrag;
};

Rij rij(std::int64_t i) {
    return {i, "Klant " + std::to_string(i) + " – O''Brien & Zn, Hoofdstraat " + std::to_string(i % 300), (i % 100000) / 100.0};
}

const std::string& dump() {
    static const std::string d = [] {
        std::string s = "-- MySQL dump\n/*!40101 SET NAMES utf8 */;\n"
                        "CREATE TABLE `klanten` (`id` int(11) NOT NULL, `naam` varchar(120), `datum` datetime,"
                        " `bedrag` decimal(10,2), PRIMARY KEY (`id`)) ENGINE=InnoDB;\n";
        std::int64_t i = 0;
        while (s.size() < doelgrootte()) {
            s += "INSERT INTO `klanten` VALUES ";
            for (int k = 0; k < 500; ++k, ++i) {
                Rij r = rij(i);
                s += (k ? ",(" : "(") + std::to_string(r.id) + ",'" + r.naam + "','2024-01-15 10:30:00'," +
                     std::to_string(r.bedrag) + ")";
            }
            s += ";\n";
        }
        return s;
    }();
    return d;
}

vz::Db nieuwe_db(const std::filesystem::path& p) {
    std::filesystem::remove(p);
    auto db = vz::Db::openen(p.string(), 0x2 | 0x4);  // read-write, create
    (void)db->exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;");
    return std::move(*db);
}

void BM_DumpInlezen(benchmark::State& state) {
    const std::string& d = dump();
    auto pad = std::filesystem::temp_directory_path() / "vz-bench-dump.sqlite";
    for (auto _ : state) {
        vz::Db db = nieuwe_db(pad);
        auto r = vz::mysql_dump_inlezen({reinterpret_cast<const std::uint8_t*>(d.data()), d.size()}, db, [](float) {});
        if (!r) state.SkipWithError(r.error().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.size()));
    std::filesystem::remove(pad);
}

// The peer: the same rows bound straight into one prepared INSERT in one transaction.
void BM_DirectInvoegen(benchmark::State& state) {
    const std::string& d = dump();
    std::int64_t n = 0;
    for (std::size_t p = d.find("),("); p != std::string::npos; p = d.find("),(", p + 3)) ++n;
    n += static_cast<std::int64_t>(std::count(d.begin(), d.end(), '\n')) - 3;
    auto pad = std::filesystem::temp_directory_path() / "vz-bench-direct.sqlite";
    for (auto _ : state) {
        vz::Db db = nieuwe_db(pad);
        (void)db.exec("CREATE TABLE klanten (id int(11), naam varchar(120), datum datetime, bedrag decimal(10,2))");
        (void)db.exec("BEGIN");
        for (std::int64_t i = 0; i < n; ++i) {
            Rij r = rij(i);
            auto s = db.prepare("INSERT INTO klanten (id,naam,datum,bedrag) VALUES (?,?,?,?)");
            s->binden(r.id, r.naam, 45306.4375, r.bedrag);
            (void)s->uitvoeren();
        }
        (void)db.exec("COMMIT");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.size()));
    std::filesystem::remove(pad);
}

}  // namespace

BENCHMARK(BM_DumpInlezen)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DirectInvoegen)->Unit(benchmark::kMillisecond)->Iterations(2);
