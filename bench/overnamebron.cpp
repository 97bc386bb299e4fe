// Reading a takeover source: a backup zip holding a dump (unpacked as a stream into the work
// folder, then replayed from a mapping of that file) against replaying the same dump alone,
// the floor of any read. The goal: at most 1.25 times the replay. The dump size comes from
// VZ_BENCH_DUMP_MB (default 64).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/db.h"
#include "hulp.h"
#include "overname/dump.h"
#include "overname/uitvoeren.h"
#include "uitwissel/zip.h"

namespace {

using vz::bench_hulp::Werkmap;
using vz::bench_hulp::zeker;

std::size_t doelgrootte() {
    const char* mb = std::getenv("VZ_BENCH_DUMP_MB");
    return static_cast<std::size_t>(mb ? std::atoi(mb) : 64) << 20;
}

// The dump and the backup zip that holds it as "db.dmp", written once.
struct Bronnen {
    Werkmap map{"overnamebron"};
    std::string dump;
    std::filesystem::path zip;
    Bronnen() {
        dump = "-- MySQL dump\n/*!40101 SET NAMES utf8 */;\n"
               "CREATE TABLE `klanten` (`KlantID` int(11) NOT NULL, `Naam` varchar(120), `Datum` datetime,"
               " `Bedrag` decimal(10,2), PRIMARY KEY (`KlantID`)) ENGINE=InnoDB;\n";
        for (std::int64_t i = 0; dump.size() < doelgrootte();) {
            dump += "INSERT INTO `klanten` VALUES ";
            for (int k = 0; k < 500; ++k, ++i)
                dump += (k ? ",(" : "(") + std::to_string(i) + ",'Klant " + std::to_string(i) +
                        " Hoofdstraat','2024-01-15 10:30:00'," + std::to_string((i % 100000) / 100.0) + ")";
            dump += ";\n";
        }
        vz::ZipSchrijver z;
        zeker(z.begin("db.dmp"));
        zeker(z.schrijf(dump));
        zeker(z.einde());
        zip = map.map / "backup.zip";
        std::ofstream(zip, std::ios::binary) << zeker(z.afsluiten());
    }
};

Bronnen& bronnen() {
    static Bronnen b;
    return b;
}

void BM_DumpAlleen(benchmark::State& state) {
    Bronnen& b = bronnen();
    const auto pad = b.map.map / "alleen.sqlite";
    for (auto _ : state) {
        std::filesystem::remove(pad);
        auto db = zeker(vz::Db::openen(pad.string(), 0x2 | 0x4));
        (void)db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
        zeker(vz::mysql_dump_inlezen({reinterpret_cast<const std::uint8_t*>(b.dump.data()), b.dump.size()}, db,
                                     [](float) {}));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.dump.size()));
}

void BM_BackupLezen(benchmark::State& state) {
    Bronnen& b = bronnen();
    const auto werk = b.map.map / "werk";
    for (auto _ : state) {
        std::filesystem::remove_all(werk);
        std::filesystem::create_directories(werk);
        auto r = vz::overnamebron_lezen(b.zip.string(), werk.string(), {});
        if (!r) state.SkipWithError(r.error().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.dump.size()));
}

}  // namespace

BENCHMARK(BM_DumpAlleen)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BackupLezen)->Unit(benchmark::kMillisecond)->Iterations(2);
