// One side of the SPAKE2 exchange of an internet pairing: its message and, from the other
// side's message, the key. Beside it python3-spake2's same steps, timed by the peer itself
// over a loop in one process (its start-up left out). Goals: one side within 1 ms, and within
// 2× the peer's time in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "netwerk/spake2.h"

namespace {

using namespace vz;

constexpr std::string_view PW = "veldorix-koppel-v2:123456789:K7M4Q9XP", ID_A = "werkplek",
                           ID_B = "hoofdcomputer:123456789";

void BM_Spake2EenKant(benchmark::State& state) {
    auto b = Spake2::starten(Spake2Kant::B, PW, ID_A, ID_B);
    if (!b) {
        state.SkipWithError(b.error().c_str());
        return;
    }
    for (auto _ : state) {
        auto a = Spake2::starten(Spake2Kant::A, PW, ID_A, ID_B);
        auto sleutel = a->afmaken(b->bericht());
        benchmark::DoNotOptimize(sleutel);
    }
}
BENCHMARK(BM_Spake2EenKant)->Unit(benchmark::kMicrosecond);

void BM_Spake2EenKantPython(benchmark::State& state) {
    const std::string opdracht = "/usr/bin/python3 '" VZ_BENCH_BRON "/bench/spake2_peer.py' 20 2>/dev/null";
    for (auto _ : state) {
        FILE* p = ::popen(opdracht.c_str(), "r");
        char buf[64] = {};
        const size_t n = p ? std::fread(buf, 1, sizeof buf - 1, p) : 0;
        if (p) ::pclose(p);
        double s = n ? std::strtod(buf, nullptr) : 0;
        if (s <= 0) {
            state.SkipWithError("python3-spake2 ontbreekt");
            return;
        }
        state.SetIterationTime(s);
    }
}
BENCHMARK(BM_Spake2EenKantPython)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

}  // namespace
