// Rendering one document from its data with each built-in template. Goal: a one-page
// invoice in well under a millisecond. The parse alone is measured beside it, and as a
// reference in the same process the plain copy of the template text (what any renderer
// must at least do).
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "document/ingebouwd.h"
#include "document/qr.h"
#include "document/sjabloon.h"


namespace {

vz::Json gegevens(const char* taal) {
    // The sample data of the document tests, from the source tree.
    std::ifstream in(std::filesystem::path(VZ_BENCH_BRON) / "tests/document/gegevens" / (std::string(taal) + ".json"));
    vz::Json d = in ? vz::Json::parse(in) : vz::Json::object();
    if (d.contains("betaallink") && d["betaallink"].is_object())
        d["betaallink"]["qr"] = *vz::qr_svg(d["betaallink"]["url"].get<std::string>());
    return d;
}

void BM_factuur_vullen(benchmark::State& st) {
    static const vz::Json d = gegevens("nl");
    if (d.empty()) {
        st.SkipWithError("sample data not readable");
        return;
    }
    const auto& s = vz::ingebouwde_sjablonen()[static_cast<size_t>(st.range(0))];
    st.SetLabel(std::string(s.id));
    for (auto _ : st) {
        auto r = vz::sjabloon_vullen(s.html, d);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_factuur_vullen)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_alleen_ontleden(benchmark::State& st) {
    const auto& s = vz::ingebouwd_sjabloon("zev");
    for (auto _ : st) {
        auto r = vz::sjabloon_vullen(s.html, vz::Json());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_alleen_ontleden)->Unit(benchmark::kMicrosecond);

void BM_kopie_van_sjabloon(benchmark::State& st) {
    const auto& s = vz::ingebouwd_sjabloon("zev");
    for (auto _ : st) {
        std::string kopie(s.html);
        benchmark::DoNotOptimize(kopie);
    }
}
BENCHMARK(BM_kopie_van_sjabloon)->Unit(benchmark::kMicrosecond);

}  // namespace
