// Making a new, empty database (the first start does this): against copying a finished one
// with SQLite's own VACUUM INTO, the least any way of making the same file could cost.
// The goal is under 2 seconds.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "db/db.h"
#include "overname/nieuw.h"

namespace {

namespace fs = std::filesystem;

fs::path map() {
    static const fs::path m = [] {
        fs::path p = fs::temp_directory_path() / ("vz-bench-nieuw-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return m;
}

void BM_DatabaseNieuwMaken(benchmark::State& state) {
    const fs::path p = map() / "veldorix.sqlite";
    for (auto _ : state) {
        fs::remove(p);
        fs::remove(p.string() + "-wal");
        fs::remove(p.string() + "-shm");
        auto r = vz::database_nieuw_maken(p.string());
        if (!r) state.SkipWithError(r.error().c_str());
    }
}

void BM_KopieVanKlareDatabase(benchmark::State& state) {
    const fs::path bron = map() / "klaar.sqlite";
    if (!fs::exists(bron)) (void)vz::database_nieuw_maken(bron.string());
    auto db = vz::Db::openen(bron.string(), SQLITE_OPEN_READONLY);
    const fs::path kopie = map() / "kopie.sqlite";
    for (auto _ : state) {
        fs::remove(kopie);
        (void)db->uitvoeren("VACUUM INTO ?1", kopie.string());
    }
}

}  // namespace

BENCHMARK(BM_DatabaseNieuwMaken)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KopieVanKlareDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);
