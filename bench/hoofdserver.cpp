// An opdracht of a workstation over loopback TLS, while 60 other workstation windows hold
// their change polls open, beside the same opdracht run in the process. Goal: the 60 polls
// starve nothing, the request over the network answers within 5 ms of the local run
// (counter `verschil_ms` of the TLS benchmark, against the local one's time).
//
// The same opdracht forwarded by a workstation's own client (a new pinned connection each
// time, as its ordinary client makes), and a change made on one workstation until another
// workstation's event loop shows it. Goals: within 5 ms of the local run (`verschil_ms` of
// BM_Doorgestuurd), a change shown within 100 ms (`ms` of BM_WijzigingNaarAnderVenster).
//
// The main computer binds its fixed ports on every interface, so the program runs in a user
// and network namespace of its own (loopback only), entered before main.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "../tests/netwerk/netns.h"
#include "kleinehoofd.h"
#include "kern/dispatcher.h"
#include "kern/hex.h"
#include "kern/sessies.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/werkplek.h"
#include "netwerk/werkplekpomp.h"
#include "platform/sleutelbos.h"
#include "vz/versie.h"

namespace {

using namespace vz;

constexpr int POLLS = 60;
const std::string TOKEN(64, 'b'), TOKEN_A(64, 'a'), TOKEN_C(64, 'c');
// The four workstations whose windows hold the polls: the server holds only so many
// connections of one workstation.
std::string poll_token(int werkplek) { return std::string(64, static_cast<char>('d' + werkplek)); }

struct Omgeving {
    std::filesystem::path map;
    std::shared_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    std::shared_ptr<HoofdServer> server;
    std::atomic<int> open_polls{0};
    std::string reden;  // why there is no server
    // Two workstations: A makes changes, C's event loop shows them (the last notice id).
    std::shared_ptr<HoofdVerbinding> a, c;
    PlatformStaat venster_c;
    std::mutex slot;
    std::condition_variable gezien;
    std::int64_t laatste = 0;

    Omgeving() {
        bench_hulp::kleine_hoofdcomputer("vz_bench_hoofdserver", map, diensten, staat, arms);
        arms.exact("bench_wijzig", [](Opdracht& op) -> Uitkomst<Json> {
            op.melden("klant", op.args.value("id", std::int64_t{0}));
            return Json(true);
        });
        if (!test::netns_beschikbaar()) {
            reden = "no user and network namespaces on this host";
            return;
        }
        auto s = bench_hulp::kleine_hoofdserver_starten(map, diensten, staat, arms);
        if (!s) {
            reden = s.error();
            return;
        }
        server = *s;
        server->werkplekken_wijzigen([](std::vector<Werkplek>& l) {
            l.push_back(Werkplek{"0123456789ab", "Bench", hex_kleine_letters(sha256(TOKEN)), "01-01-2027 08:00", "", ""});
            l.push_back(Werkplek{"aaaaaaaaaaaa", "A", hex_kleine_letters(sha256(TOKEN_A)), "01-01-2027 08:00", "", ""});
            l.push_back(Werkplek{"cccccccccccc", "C", hex_kleine_letters(sha256(TOKEN_C)), "01-01-2027 08:00", "", ""});
            for (int w = 0; w < 4; ++w)
                l.push_back(Werkplek{"00000000000" + std::to_string(w), "Venster " + std::to_string(w),
                                     hex_kleine_letters(sha256(poll_token(w))), "01-01-2027 08:00", "", ""});
        });
        const std::string adres = "127.0.0.1:" + std::to_string(HOOFD_POORT);
        a = *verbinding_laden(adres, server->fp_tekst(), TOKEN_A, "aaaa000000000001", std::nullopt, false);
        c = *verbinding_laden(adres, server->fp_tekst(), TOKEN_C, "cccc000000000003", std::nullopt, false);
        // 60 windows, each polling again as soon as its poll answers; nothing changes, so each
        // holds its connection and thread for the full 25 s. (A poll since 0 answers at once:
        // one notice first, so that the windows ask for what comes after it.) They are the
        // windows of four other workstations, each from an address of its own on loopback, as
        // the server holds only so many connections of one address and of one workstation.
        sessie_register(*staat).wijziging_melden("bench", 1, false, Aanroeper{"systeem", "Bench"});
        for (int i = 0; i < POLLS; ++i)
            std::thread([this, i] {
                httplib::SSLClient c("127.0.0.1", HOOFD_POORT);
                c.set_interface("127.0.0." + std::to_string(2 + i % 4));
                c.enable_server_certificate_verification(false);
                c.set_read_timeout(60, 0);
                c.set_keep_alive(true);
                const httplib::Headers k = {{"Authorization", "Bearer " + poll_token(i % 4)},
                                            {"X-Versie", std::string(vz::PROGRAMMA_VERSIE)},
                                            {"X-Sessie", "poll" + std::to_string(i)}};
                for (;;) {
                    const std::string pad = "/wacht?sinds=" + std::to_string(sessie_register(*staat).seq()) + "&max=25";
                    ++open_polls;
                    (void)c.Get(pad.c_str(), k);
                    --open_polls;
                }
            }).detach();
        venster_c.aanroeper.sessie = c->sessie();
        std::thread([this] {
            WerkplekPompHaken h;
            h.melden = [this](const std::string& soort, const Json& velden) {
                if (soort != "events") return;
                std::lock_guard l(slot);
                laatste = velden["events"].back().value("id", std::int64_t{0});
                gezien.notify_all();
            };
            werkplek_pomp_draaien(venster_c, *c, h);
        }).detach();
        // The polls are open once the registry knows every window.
        for (int n = 0; n < 2000 && sessie_register(*staat).sessies().size() < POLLS + 1; ++n)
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
        {"Authorization", "Bearer " + TOKEN}, {"X-Versie", std::string(vz::PROGRAMMA_VERSIE)}, {"X-Sessie", "raam"}};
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

void BM_Doorgestuurd(benchmark::State& state) {
    Omgeving& o = omgeving();
    if (!o.server) {
        state.SkipWithError(o.reden.c_str());
        return;
    }
    std::int64_t n = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto r = opdracht_doorsturen(*o.a, "bench_lezen", Json::object());
        if (!r || !r->is_array()) {
            state.SkipWithError(r ? "no rows" : r.error().c_str());
            break;
        }
        ++n;
    }
    const double per = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() /
                       static_cast<double>(std::max<std::int64_t>(n, 1));
    state.counters["verschil_ms"] = (per - lokaal_ns) / 1e6;
}
BENCHMARK(BM_Doorgestuurd)->Unit(benchmark::kMicrosecond);

// From A's opdracht that makes the change until C's window has it.
void BM_WijzigingNaarAnderVenster(benchmark::State& state) {
    Omgeving& o = omgeving();
    if (!o.server) {
        state.SkipWithError(o.reden.c_str());
        return;
    }
    std::int64_t id = 1000000, n = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++id;
        auto r = opdracht_doorsturen(*o.a, "bench_wijzig", Json{{"id", id}});
        if (!r) {
            state.SkipWithError(r.error().c_str());
            break;
        }
        std::unique_lock l(o.slot);
        if (!o.gezien.wait_for(l, std::chrono::seconds(10), [&] { return o.laatste == id; })) {
            state.SkipWithError("the change did not arrive");
            break;
        }
        ++n;
    }
    state.counters["ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() /
                           static_cast<double>(std::max<std::int64_t>(n, 1));
}
BENCHMARK(BM_WijzigingNaarAnderVenster)->Unit(benchmark::kMillisecond);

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
