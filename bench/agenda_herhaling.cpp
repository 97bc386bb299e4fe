// The expansion of a daily series begun 15 years ago over a 42-day month view. The numbers of
// the occurrences count from the series' first one, so every expansion starts there. Goal:
// under 20 µs, and at least 100 times faster than the peer, the plain walk over every
// candidate from the first, which must give the same days and numbers. A weekly, a monthly
// and a working-day series of the same age show the other rules.
#include <benchmark/benchmark.h>

#include "agenda/dagnummer.h"
#include "agenda/herhaling_uitvouwen.h"

namespace {

using namespace vz;

struct Reeks {
    RecurrenceInfo r;
    double start, eind;
};

Reeks reeks(std::uint8_t patroon, std::uint8_t soort) {
    Reeks x;
    x.r.Patroon = patroon, x.r.DagSoort = soort, x.r.DagNummer = 15, x.r.WeekdagBits = 0b0101010;
    x.start = static_cast<double>(ole_dagnummer(2011, 12, 16)) + 0.375;
    x.eind = x.start + 0.0625;
    return x;
}

const std::int64_t VAN = ole_dagnummer(2026, 11, 30), TOT = VAN + 41;

template <class F>
void uitvouwen(benchmark::State& st, const Reeks& x, F vouw) {
    const auto verwacht = herhaling_uitvouwen_stapsgewijs(x.r, x.start, x.eind, VAN, TOT);
    if (vouw(x.r, x.start, x.eind, VAN, TOT) != verwacht || verwacht.empty()) st.SkipWithError("andere keren");
    for (auto _ : st) {
        auto k = vouw(x.r, x.start, x.eind, VAN, TOT);
        benchmark::DoNotOptimize(k.data());
    }
}

void BM_Dagelijks(benchmark::State& st) { uitvouwen(st, reeks(0, 1), herhaling_uitvouwen); }
void BM_Referentie_DagelijksStapsgewijs(benchmark::State& st) { uitvouwen(st, reeks(0, 1), herhaling_uitvouwen_stapsgewijs); }
void BM_Wekelijks(benchmark::State& st) { uitvouwen(st, reeks(1, 0), herhaling_uitvouwen); }
void BM_Maandelijks(benchmark::State& st) { uitvouwen(st, reeks(2, 0), herhaling_uitvouwen); }
void BM_Werkdagen(benchmark::State& st) { uitvouwen(st, reeks(0, 2), herhaling_uitvouwen); }

BENCHMARK(BM_Dagelijks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Referentie_DagelijksStapsgewijs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Wekelijks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Maandelijks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Werkdagen)->Unit(benchmark::kMicrosecond);

}  // namespace
