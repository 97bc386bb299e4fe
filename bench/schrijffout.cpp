// The write seam of the platform (platform/schrijffout.h) in the program as shipped: typical
// writes through it beside the same write made straight to the system. Each iteration makes
// both, in turn first, so that a loaded machine and a busy disk weigh on both alike; counters
// "direct_us" and "naad_us" (means) and "verhouding" (seam / direct). Goal: the seam costs
// nothing measurable, the ratio stays at 1 within the noise.
//
//   Schrijven       one 4 KiB write to an open file: alles_schrijven beside write(2)
//   Zijbestand      a side file of 200 bytes: zijbestand_schrijven beside open, write, fsync,
//                   close, rename and the folder's fsync
//   Gebruiker       a 200 KB file saved where the user chose: bestand_schrijven beside the
//                   same steps
//   Commit          a small transaction on a real SQLite file: the default VFS beside the
//                   failing VFS unarmed (which the program sets up only under the screen-test
//                   tool; a normal run has no VFS of its own at all)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "hulp.h"
#include "platform/bestanden.h"
#include "platform/foutvfs.h"
#include "platform/schrijven.h"
#include "platform/verbinding.h"
#include "vz/versie.h"

namespace fs = std::filesystem;

namespace {

vz::bench_hulp::Werkmap& werkmap() {
    static vz::bench_hulp::Werkmap m("schrijffout");
    return m;
}

// Runs `direct` and `naad` once per iteration, in turn first; the iteration's time is both.
template <class D, class N>
void paar(benchmark::State& state, D&& direct, N&& naad) {
    using Klok = std::chrono::steady_clock;
    double d = 0, n = 0;
    bool eerst_direct = true;
    for (auto _ : state) {
        auto meten = [](auto& f) {
            const auto t0 = Klok::now();
            f();
            return std::chrono::duration<double>(Klok::now() - t0).count();
        };
        double td, tn;
        if (eerst_direct) {
            td = meten(direct);
            tn = meten(naad);
        } else {
            tn = meten(naad);
            td = meten(direct);
        }
        eerst_direct = !eerst_direct;
        state.SetIterationTime(td + tn);
        d += td;
        n += tn;
    }
    const double k = static_cast<double>(state.iterations());
    if (k == 0 || d <= 0) return;
    state.counters["direct_us"] = d / k * 1e6;
    state.counters["naad_us"] = n / k * 1e6;
    state.counters["verhouding"] = n / d;
}

void zeker_sys(bool goed, const char* wat) {
    if (!goed) throw std::runtime_error(std::string(wat) + ": " + std::strerror(errno));
}

// The atomic replacement as the platform does it, with no seam: a temporary file beside the
// target, written, synced, renamed over it, the folder synced.
void direct_vervangen(const fs::path& pad, std::string_view inhoud, mode_t modus) {
    const fs::path tijdelijk = pad.parent_path() / ("." + pad.filename().string() + ".tmp-direct");
    const int fd = ::open(tijdelijk.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modus);
    zeker_sys(fd >= 0, "open");
    zeker_sys(::fchmod(fd, modus) == 0, "fchmod");
    for (std::size_t klaar = 0; klaar < inhoud.size();) {
        const ssize_t n = ::write(fd, inhoud.data() + klaar, inhoud.size() - klaar);
        zeker_sys(n > 0, "write");
        klaar += static_cast<std::size_t>(n);
    }
    zeker_sys(::fsync(fd) == 0, "fsync");
    zeker_sys(::close(fd) == 0, "close");
    zeker_sys(::rename(tijdelijk.c_str(), pad.c_str()) == 0, "rename");
    const int map = ::open(pad.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    zeker_sys(map >= 0, "open folder");
    zeker_sys(::fsync(map) == 0, "fsync folder");
    ::close(map);
}

// ---- one write ---------------------------------------------------------------------------

void BM_Schrijven(benchmark::State& state) {
    const fs::path pad = werkmap().map / "schrijven";
    const int fd = ::open(pad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    zeker_sys(fd >= 0, "open");
    const std::string blok(4096, 'x');
    paar(
        state,
        [&] {
            ::lseek(fd, 0, SEEK_SET);
            zeker_sys(::write(fd, blok.data(), blok.size()) == static_cast<ssize_t>(blok.size()), "write");
        },
        [&] {
            ::lseek(fd, 0, SEEK_SET);
            zeker_sys(vz::alles_schrijven(fd, blok), "alles_schrijven");
        });
    ::close(fd);
}
BENCHMARK(BM_Schrijven)->UseManualTime()->Unit(benchmark::kNanosecond);

// ---- a side file -------------------------------------------------------------------------

const std::string& zijinhoud() {
    static const std::string s =
        R"({"modus": "hoofd", "hoofd": {"adres": "192.168.1.20", "poort": 47123, "naam": "kantoor-pc"},)"
        R"( "werkplekken": ["balie", "magazijn"], "versie": ")" + std::string(vz::PROGRAMMA_VERSIE + 1) + R"(", "vingerafdruk": ")" +
        std::string(64, 'a') + R"("})";
    return s;
}

void BM_Zijbestand(benchmark::State& state) {
    const fs::path direct = werkmap().map / "direct" / "verbinding.json", naad = werkmap().map / "naad" / "verbinding.json";
    fs::create_directories(direct.parent_path());
    fs::create_directories(naad.parent_path());
    paar(
        state, [&] { direct_vervangen(direct, zijinhoud(), 0600); },
        [&] { vz::bench_hulp::zeker(vz::zijbestand_schrijven(naad, zijinhoud())); });
}
BENCHMARK(BM_Zijbestand)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- a file saved for the user -----------------------------------------------------------

const std::vector<std::uint8_t>& gebruikersinhoud() {
    static const std::vector<std::uint8_t> v = [] {
        std::vector<std::uint8_t> b(200 * 1024);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
        return b;
    }();
    return v;
}

void BM_Gebruiker(benchmark::State& state) {
    const fs::path direct = werkmap().map / "direct", naad = werkmap().map / "naad";
    fs::create_directories(direct);
    fs::create_directories(naad);
    const auto& b = gebruikersinhoud();
    const std::string_view inhoud(reinterpret_cast<const char*>(b.data()), b.size());
    paar(
        state, [&] { direct_vervangen(direct / "gekozen.pdf", inhoud, 0644); },
        [&] { vz::bench_hulp::zeker(vz::bestand_schrijven(naad.string(), "gekozen.pdf", b, false)); });
}
BENCHMARK(BM_Gebruiker)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- a small transaction -----------------------------------------------------------------

struct Verbinding {
    sqlite3* db = nullptr;
    explicit Verbinding(const fs::path& pad) {
        fs::remove(pad);
        if (sqlite3_open(pad.c_str(), &db) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
        uitvoeren("PRAGMA journal_mode = WAL; CREATE TABLE betalingen (id INTEGER PRIMARY KEY, factuur INTEGER, "
                  "bedrag INTEGER, omschrijving TEXT)");
    }
    ~Verbinding() { sqlite3_close(db); }
    void uitvoeren(const char* sql) {
        char* fout = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &fout) != SQLITE_OK) {
            const std::string t = fout ? fout : "?";
            sqlite3_free(fout);
            throw std::runtime_error(t);
        }
    }
};

// A connection keeps the VFS that was the default when it was opened: the direct one is opened
// before the failing VFS is registered, the other after it (and closed before it goes).
void BM_Commit(benchmark::State& state) {
    Verbinding direct(werkmap().map / "commit-direct.sqlite");
    vz::FoutVfs vfs;
    Verbinding naad(werkmap().map / "commit-naad.sqlite");
    const char* sql = "BEGIN; INSERT INTO betalingen (factuur, bedrag, omschrijving) VALUES (42, 12100, 'Betaling "
                      "factuur F-2025-0042'); UPDATE betalingen SET bedrag = bedrag + 1 WHERE id = 1; COMMIT";
    paar(state, [&] { direct.uitvoeren(sql); }, [&] { naad.uitvoeren(sql); });
}
BENCHMARK(BM_Commit)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
