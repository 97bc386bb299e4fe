// One opdracht of a workstation through the internet mailbox, beside the same opdracht of a
// workstation on the local network, in one run against one main computer. The mailbox is the
// tests' stand-in on loopback, which hands a request over the moment it arrives: what is
// measured is the road itself (sealing, the request cycle, the main computer's long poll,
// opening, routing, the sealed answer), not a network. Goal: within 100 ms of the local
// network (counter `verschil_ms` of BM_ViaBrievenbus, against BM_OpHetNetwerk of the run).
//
// Both workstations are active: the main computer's loop holds its polls open (wacht 15) as it
// does while requests came in the last two minutes; a first request wakes it before timing.
//
// The main computer binds its fixed ports on every interface, so the program runs in a user
// and network namespace of its own (loopback only), entered before main.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../tests/netwerk/netns.h"
#include "kleinehoofd.h"
#include "../tests/tools/nepbrievenbus.h"
#include "kern/dispatcher.h"
#include "kern/hex.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/relay.h"
#include "netwerk/relay_sleutels.h"
#include "netwerk/werkplek.h"
#include "platform/sleutelbos.h"

namespace {

using namespace vz;

const std::string TOKEN_NET(64, 'a'), TOKEN_BUS(64, 'b');
const std::string HUB = "123456789";

struct Omgeving {
    std::filesystem::path map;
    std::shared_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    std::unique_ptr<test::NepBrievenbus> bus;
    std::shared_ptr<HoofdServer> server;
    std::shared_ptr<RelayStaat> relay;
    std::shared_ptr<HoofdVerbinding> net, buiten;
    std::string reden;  // why there is nothing to measure

    Omgeving() {
        bench_hulp::kleine_hoofdcomputer("vz_bench_brievenbus", map, diensten, staat, arms);
        if (!test::netns_beschikbaar()) {
            reden = "no user and network namespaces on this host";
            return;
        }
        // Holds as long as the program asks: the idle loop polls only every 8 s.
        bus = std::make_unique<test::NepBrievenbus>(std::chrono::seconds(20));
        ::setenv("VELDORIX_RELAY", bus->adres().c_str(), 1);
        auto s = bench_hulp::kleine_hoofdserver_starten(map, diensten, staat, arms);
        if (!s) {
            reden = s.error();
            return;
        }
        server = *s;
        (void)server->werkplekken_wijzigen([](std::vector<Werkplek>& l) {
            l.push_back({"aaaaaaaaaaaa", "Netwerk", hex_kleine_letters(sha256(TOKEN_NET)), "01-01-2027 08:00", "", ""});
            l.push_back({"bbbbbbbbbbbb", "Buiten", hex_kleine_letters(sha256(TOKEN_BUS)), "01-01-2027 08:00",
                         hex_kleine_letters(relay_sleutel(TOKEN_BUS)), ""});
        });
        std::ofstream(map / "relay.json") << R"({"aan": true, "id": ")" << HUB << R"(", "geheim": ")"
                                          << std::string(64, 'c') << "\"}";
        relay = relay_starten(server, map.string());

        const std::string adres = "127.0.0.1:" + std::to_string(HOOFD_POORT);
        net = *verbinding_laden(adres, server->fp_tekst(), TOKEN_NET, "aaaa000000000001", std::nullopt, false);
        // Its stored address takes no connections: every request goes through the mailbox.
        buiten = *verbinding_laden("127.0.0.1:9", server->fp_tekst(), TOKEN_BUS, "bbbb000000000002", HUB, true);
        buiten->brievenbus = brievenbus_verzoek;
        // Once the loop has made itself known to the mailbox, a first request wakes it into
        // its long polls (it may wait out the idle loop's pause).
        if (!test::afwachten([&] { return bus->hub_bekend(HUB); })) {
            reden = "the main computer's loop did not reach the mailbox";
            return;
        }
        for (int i = 0; i < 3; ++i) {
            auto r = opdracht_doorsturen(*buiten, "bench_lezen", Json::object());
            reden = r ? std::string() : r.error();
        }
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

double netwerk_ns = 0;

template <class F>
double per_keer(benchmark::State& state, F&& een) {
    std::int64_t n = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto r = een();
        if (!r || !r->is_array()) {
            state.SkipWithError(r ? "no rows" : r.error().c_str());
            break;
        }
        ++n;
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() /
           static_cast<double>(std::max<std::int64_t>(n, 1));
}

void BM_OpHetNetwerk(benchmark::State& state) {
    Omgeving& o = omgeving();
    if (!o.server) {
        state.SkipWithError(o.reden.c_str());
        return;
    }
    netwerk_ns = per_keer(state, [&] { return opdracht_doorsturen(*o.net, "bench_lezen", Json::object()); });
}
BENCHMARK(BM_OpHetNetwerk)->Unit(benchmark::kMillisecond);

void BM_ViaBrievenbus(benchmark::State& state) {
    Omgeving& o = omgeving();
    if (!o.server || !o.reden.empty()) {
        state.SkipWithError(o.reden.empty() ? "no server" : o.reden.c_str());
        return;
    }
    const double per = per_keer(state, [&] { return opdracht_doorsturen(*o.buiten, "bench_lezen", Json::object()); });
    state.counters["verschil_ms"] = (per - netwerk_ns) / 1e6;
    state.counters["thuisActief"] = relay_stand(*o.relay)["thuisActief"].get<bool>() ? 1 : 0;
}
BENCHMARK(BM_ViaBrievenbus)->Unit(benchmark::kMillisecond);

}  // namespace
