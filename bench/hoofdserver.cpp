// An opdracht of a workstation over loopback TLS, while 60 other workstation windows hold
// their change polls open, beside the same opdracht run in the process. Goal: the 60 polls
// starve nothing, the request over the network answers within 5 ms of the local run
// (counter `verschil_ms` of the TLS benchmark, against the local one's time).
//
// The main computer binds its fixed ports on every interface, so the program runs in a user
// and network namespace of its own (loopback only), entered before main.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "../tests/netwerk/netns.h"
#include "kern/dispatcher.h"
#include "kern/hex.h"
#include "kern/sessies.h"
#include "netwerk/hoofdserver.h"
#include "platform/sleutelbos.h"

namespace {

using namespace vz;

constexpr int POLLS = 60;
const std::string TOKEN(64, 'b');

struct Omgeving {
    std::filesystem::path map;
    std::shared_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    std::shared_ptr<HoofdServer> server;
    std::atomic<int> open_polls{0};
    std::string reden;  // why there is no server

    Omgeving() {
        map = std::filesystem::temp_directory_path() / ("vz_bench_hoofdserver_" + std::to_string(::getpid()));
        std::filesystem::create_directories(map);
        ::setenv("APPDATA", map.c_str(), 1);
        sleutelbos_soort_zetten(SleutelbosSoort::bestand);
        auto db = Db::geheugen();
        (void)db->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, naam TEXT);"
                       "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 1000) "
                       "INSERT INTO t SELECT i, 'klant ' || i FROM r;");
        staat = std::make_shared<DatabaseStaat>(std::string(":memory:"), std::move(*db));
        // A small read under the state lock, like a list of the screen.
        arms.exact("bench_lezen", [](Opdracht& op) {
            return op.vergrendeld([](Db& d) -> Uitkomst<Json> {
                auto s = d.prepare("SELECT naam FROM t WHERE id BETWEEN 100 AND 150");
                if (!s) return vz::fout(s.error());
                Json rijen = Json::array();
                while (s->stap().value_or(false)) rijen.push_back(s->tekst(0));
                return rijen;
            });
        });
        if (!test::netns_beschikbaar()) {
            reden = "no user and network namespaces on this host";
            return;
        }
        HoofdWegen w;
        w.opdracht = [this](DatabaseStaat& s, const Aanroeper& a, std::string_view n, const Json& j) {
            return opdracht_uitvoeren(arms, diensten, s, a, n, j);
        };
        auto s = hoofdcomputer_starten(staat, map.string(), "Bench", std::move(w));
        if (!s) {
            reden = s.error();
            return;
        }
        server = *s;
        server->werkplekken_wijzigen([](std::vector<Werkplek>& l) {
            l.push_back(Werkplek{"0123456789ab", "Bench", hex_kleine_letters(sha256(TOKEN)), "01-01-2027 08:00", "", ""});
        });
        // 60 windows, each polling again as soon as its poll answers; nothing changes, so each
        // holds its connection and thread for the full 25 s. (A poll since 0 answers at once:
        // one notice first, so that the windows ask for what comes after it.)
        sessie_register(*staat).wijziging_melden("bench", 1, false, Aanroeper{"systeem", "Bench"});
        for (int i = 0; i < POLLS; ++i)
            std::thread([this, i] {
                httplib::SSLClient c("127.0.0.1", HOOFD_POORT);
                c.enable_server_certificate_verification(false);
                c.set_read_timeout(60, 0);
                c.set_keep_alive(true);
                const httplib::Headers k = {{"Authorization", "Bearer " + TOKEN},
                                            {"X-Versie", "V2027.1.6"},
                                            {"X-Sessie", "poll" + std::to_string(i)}};
                for (;;) {
                    const std::string pad = "/wacht?sinds=" + std::to_string(sessie_register(*staat).seq()) + "&max=25";
                    ++open_polls;
                    (void)c.Get(pad.c_str(), k);
                    --open_polls;
                }
            }).detach();
        // The polls are open once the registry knows every window.
        for (int n = 0; n < 2000 && sessie_register(*staat).sessies().size() < POLLS; ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

double lokaal_ns = 0;

void BM_Lokaal(benchmark::State& state) {
    Omgeving& o = omgeving();
    const Aanroeper wie{"0123456789ab:raam", "Bench"};
    for (auto _ : state) {
        auto r = opdracht_uitvoeren(o.arms, o.diensten, *o.staat, wie, "bench_lezen", Json::object());
        if (!r) state.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i)
        (void)opdracht_uitvoeren(o.arms, o.diensten, *o.staat, wie, "bench_lezen", Json::object());
    lokaal_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() / 200;
}
BENCHMARK(BM_Lokaal)->Unit(benchmark::kMicrosecond);

void BM_OverTlsMet60Polls(benchmark::State& state) {
    Omgeving& o = omgeving();
    if (!o.server) {
        state.SkipWithError(o.reden.c_str());
        return;
    }
    httplib::SSLClient c("127.0.0.1", HOOFD_POORT);
    c.enable_server_certificate_verification(false);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);  // as the workstation's client (libcurl) does
    const httplib::Headers k = {
        {"Authorization", "Bearer " + TOKEN}, {"X-Versie", "V2027.1.6"}, {"X-Sessie", "raam"}};
    (void)c.Post("/api/bench_lezen?taal=nl", k, "{}", "application/json");  // the TLS handshake
    std::int64_t n = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto r = c.Post("/api/bench_lezen?taal=nl", k, "{}", "application/json");
        if (!r || r->status != 200 || r->body.find("\"ok\"") == std::string::npos) {
            state.SkipWithError("no answer");
            break;
        }
        ++n;
    }
    const double per = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() /
                       static_cast<double>(std::max<std::int64_t>(n, 1));
    state.counters["verschil_ms"] = (per - lokaal_ns) / 1e6;
    state.counters["open_polls"] = o.open_polls.load();
}
BENCHMARK(BM_OverTlsMet60Polls)->Unit(benchmark::kMicrosecond);

}  // namespace

// The poll threads wait in the server for up to 25 s: the program ends without waiting.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(omgeving().map, ec);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}
