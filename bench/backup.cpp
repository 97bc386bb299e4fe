// Backups: a checked backup against a bare `VACUUM INTO` plus "PRAGMA quick_check" of the
// same file in the same run (goal: under 1.3 times), and the overview of the backup page
// with 5 000 files in the backup folder (goal: under 50 ms).
//
// The database is a new one filled to VELDORIX_BENCH_MB megabytes (default 1024).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "backup/backup_instellingen.h"
#include "backup/backup_maken.h"
#include "db/db.h"
#include "overname/nieuw.h"

namespace fs = std::filesystem;

namespace {

struct Omgeving {
    fs::path basis, gegevens, db;
    Omgeving() {
        // mkdtemp writes the final name over the six X's in place, so it needs a modifiable
        // string.
        std::string s = (fs::temp_directory_path() / "vz-bench-backup-XXXXXX").string();
        basis = ::mkdtemp(s.data());
        gegevens = basis / "gegevens";
        db = basis / "veldorix.sqlite";
        if (auto r = vz::database_nieuw_maken(db.string()); !r) std::abort();
        const char* mb = std::getenv("VELDORIX_BENCH_MB");
        // Text that is not a number gives 0 here, and then no filling rows are added.
        const long megabytes = mb ? std::atol(mb) : 1024;
        auto d = vz::Db::openen(db.string());
        if (!d) std::abort();
        (void)d->exec("CREATE TABLE bench_vulling (x BLOB)");
        (void)d->exec("BEGIN");
        // Sixteen blobs of 65536 bytes make one megabyte, so the default of 1024 gives 16384 rows.
        // They share one transaction, which avoids a commit per row.
        for (long i = 0; i < megabytes * 16; ++i) (void)d->exec("INSERT INTO bench_vulling VALUES (randomblob(65536))");
        (void)d->exec("COMMIT");
    }
    ~Omgeving() {
        std::error_code ec;
        fs::remove_all(basis, ec);
    }
};

// Built at first use, so running only the overview benchmark does not fill a database. The two
// backup benchmarks share it and thus copy the same content.
Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_KaleVacuumEnQuickCheck(benchmark::State& state) {
    auto& o = omgeving();
    const fs::path doel = o.basis / "kaal.sqlite";
    for (auto _ : state) {
        // VACUUM INTO refuses a target that already has content, so the copy of the previous round
        // has to go first. In the first round there is none, which remove accepts.
        fs::remove(doel);
        auto bron = vz::Db::openen(o.db.string(), SQLITE_OPEN_READWRITE);
        if (!bron || !bron->uitvoeren("VACUUM INTO ?1", doel.string())) state.SkipWithError("vacuum");
        auto kopie = vz::Db::openen(doel.string(), SQLITE_OPEN_READONLY);
        auto s = kopie->prepare("PRAGMA quick_check");
        if (!s || !s->stap()) state.SkipWithError("quick_check");
    }
}
// Three rounds are fixed, as each one copies and checks the whole database.
BENCHMARK(BM_KaleVacuumEnQuickCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackupMaken(benchmark::State& state) {
    auto& o = omgeving();
    for (auto _ : state) {
        auto u = vz::backup_maken(o.gegevens.string(), o.db.string());
        if (!u.gemaakt) state.SkipWithError(u.gemaakt.error().c_str());
    }
}
BENCHMARK(BM_BackupMaken)->Unit(benchmark::kMillisecond)->Iterations(3);

// Uses a folder of its own and passes a database path without creating that file.
void BM_BackupOverzicht5000(benchmark::State& state) {
    const fs::path basis = fs::temp_directory_path() / "vz-bench-overzicht";
    const fs::path backups = basis / "Backups";
    fs::create_directories(backups);
    // Even numbers become backup names and odd ones notes, 2500 of each: 0 gives suffix 2, 1 gives
    // notitie-1.txt, 2 gives suffix 4. The names are the same in every run, so files left in the
    // folder are overwritten and do not add to the count.
    for (int i = 0; i < 5000; ++i) {
        std::string naam = i % 2 ? "notitie-" + std::to_string(i) + ".txt"
                                 : "veldorix.backup-2026-03-05-0930-" + std::to_string(i + 2) + "-V2027.1.6.sqlite";
        std::ofstream(backups / naam) << "x";
    }
    const std::string db = (basis / "veldorix.sqlite").string();
    for (auto _ : state) benchmark::DoNotOptimize(vz::backup_overzicht((basis / "gegevens").string(), db, "alleen", false));
    std::error_code ec;
    fs::remove_all(basis, ec);
}
BENCHMARK(BM_BackupOverzicht5000)->Unit(benchmark::kMillisecond);

}  // namespace
