// The direct command `verbinding` on a main computer with 20 linked workstations, 3 open link
// requests and 20 sessions: the Connection screen asks it every 3 s and a workstation's wait
// screen every 0.7 s. Goal: under 2 ms a call (counter `ms`), no network and no disk write.
// The peer in the same process is a bare SQLite query on the served database
// (`maal_sqlite`: how many such queries one call costs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <memory>

#include "app/opstart.h"
#include "app/registratie.h"
#include "kern/hex.h"
#include "kern/sessies.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/koppelen.h"
#include "platform/direct.h"
#include "platform/verbinding.h"

namespace {

using namespace vz;
namespace fs = std::filesystem;

// Built once and shared by both benchmarks. `arms`, `diensten` and `haken` stand before `r`
// because members are built in that order and `r` takes `diensten` at its own construction.
struct Omgeving {
    // The process id keeps two runs at the same time out of each other's folder.
    fs::path map = fs::temp_directory_path() / ("vz-bench-verbinding-" + std::to_string(::getpid()));
    ArmRegister arms;
    Diensten diensten;
    OpstartHaken haken;
    DirectRegister r{diensten};
    std::shared_ptr<AppStaat> staat = std::make_shared<AppStaat>();

    Omgeving() {
        fs::create_directories(map);
        netwerk_haken_aanreiken(haken, arms, diensten);
        registreer_direct_app(r, arms, diensten, haken);
        auto db = Db::geheugen();
        // The database lives in memory, so its own writes never touch the folder that
        // BM_Verbinding watches.
        staat->database = std::make_shared<DatabaseStaat>(std::string(":memory:"), std::move(*db));
        staat->modus = "hoofd";
        staat->gegevensmap = map.string();
        staat->aanroeper = {"0123456789abcdef", "Piet op HOOFD"};
        staat->config = Config{"hoofd", std::nullopt, "nl"};
        std::vector<Werkplek> werkplekken;
        // The register gets only the hash of each token. `i % 3` is 0 for 0, 3, ... 18, so 7 of
        // the 20 are linked over the internet.
        for (int i = 0; i < 20; ++i) {
            const std::string token = willekeur(32);
            werkplekken.push_back({willekeur(6), "Werkplek " + std::to_string(i) + " op KANTOOR",
                                   hex_kleine_letters(sha256(token)), "16-12-2026 09:05", "", i % 3 ? "" : "internet"});
            // Reads the entry just added, so it must run before the list is moved into the server
            // below.
            sessie_register(*staat->database).activiteit({werkplekken.back().id + ":" + willekeur(8), werkplekken.back().naam});
        }
        staat->server = std::make_shared<HoofdServer>(map, "Piet op HOOFD", staat->database, sha256("certificaat"),
                                                      std::move(werkplekken), HoofdWegen{});
        // Each request carries hashes of its nonce and secret; the stand call then presents the
        // plain values with the id from the answer.
        for (int i = 0; i < 3; ++i) {
            const std::string nonce = willekeur(16), geheim = willekeur(32);
            Json inhoud = {{"naam", "Nieuw " + std::to_string(i)}, {"nonce_hash", hex_kleine_letters(sha256(nonce))},
                           {"ophaal", hex_kleine_letters(sha256(geheim))}, {"vorige", nullptr}};
            auto [status, a] = koppelverzoek_ontvangen(*staat->server, inhoud, "10.0.0." + std::to_string(i + 1));
            (void)status;
            (void)koppelverzoek_stand(*staat->server, a["id"], geheim, nonce);
        }
    }
    ~Omgeving() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        fs::remove_all(map, ec);
    }
    // Turns the callback into a blocking call: `get` waits for the answer, so the captured `p`
    // outlives its use. A failure becomes a null Json.
    Json verbinding() {
        std::promise<Uitkomst<Json>> p;
        auto f = p.get_future();
        r.uitvoeren("verbinding", Json{{"taal", "nl"}}, staat, nullptr, [&p](Uitkomst<Json> u) { p.set_value(std::move(u)); });
        return f.get().value_or(Json());
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

// Nanoseconds per bare query, left by BM_BareSqlite, which is registered first. It stays 0 when
// that benchmark is filtered out, and `maal_sqlite` is then omitted.
double sqlite_ns = 0;

void BM_BareSqlite(benchmark::State& state) {
    Db& db = omgeving().staat->database->db;
    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Prepared anew each round, so the peer's cost includes compiling the statement.
        auto st = db.prepare("SELECT count(*) FROM sqlite_master");
        benchmark::DoNotOptimize(st && st->stap());
    }
    sqlite_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() /
                static_cast<double>(state.iterations());
}
BENCHMARK(BM_BareSqlite)->Unit(benchmark::kMicrosecond);

void BM_Verbinding(benchmark::State& state) {
    Omgeving& o = omgeving();
    // An untimed call proves the setup worked before anything is measured.
    const Json eerst = o.verbinding();
    if (eerst["werkplekken"].size() != 20 || eerst["verzoeken"].size() != 3 || eerst["sessies"].size() < 20) {
        state.SkipWithError(("unexpected answer: " + eerst.dump()).c_str());
        return;
    }
    // Taken after setup and the first call, whose writes therefore don't count. A folder's time
    // changes when an entry is added, removed or renamed.
    const auto gewijzigd = fs::last_write_time(o.map);
    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(o.verbinding());
    const double per = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() /
                       static_cast<double>(state.iterations());
    // From nanoseconds: 1 500 000 gives 1.5, against the goal of 2.
    state.counters["ms"] = per / 1e6;
    if (sqlite_ns > 0) state.counters["maal_sqlite"] = per / sqlite_ns;
    if (fs::last_write_time(o.map) != gewijzigd || fs::exists(o.map / "verbinding.json"))
        state.SkipWithError("verbinding wrote to the data folder");
}
BENCHMARK(BM_Verbinding)->Unit(benchmark::kMicrosecond);

}  // namespace
