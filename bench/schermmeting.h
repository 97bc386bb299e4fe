// Speed of a screen in the real window, driven as the screen-test tool drives it: the page
// keeps its own samples (milliseconds, one list per kind) in `window.uit` over a number of
// rounds, and each benchmark reports one list as manual time, with its median and, where a
// peer list is named, the ratio of the medians ("verhouding": ours / peer).
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "hulp.h"

namespace vz::bench_scherm {

inline const char* schermtest_pad() {
    // The tool stands in the build folder beside this program's folder.
    static const std::string pad = [] {
        if (const char* p = std::getenv("VZ_SCHERMTEST"); p && *p) return std::string(p);
        std::error_code ec;
        auto zelf = std::filesystem::read_symlink("/proc/self/exe", ec);
        return (zelf.parent_path().parent_path() / "tests" / "tools" / "vz-schermtest").string();
    }();
    return pad.c_str();
}

}  // namespace vz::bench_scherm

#define VZ_SCHERMTEST ::vz::bench_scherm::schermtest_pad()
#include "../tests/schermtest.h"

namespace vz::bench_scherm {

using Json = nlohmann::json;

// Runs `opbouw` once and `ronde` `keer` times in one program start inside `map`, and answers
// the page's `window.uit` (an empty object when the run failed, which is written to stderr).
inline Json metingen_draaien(const std::filesystem::path& map, const std::string& opbouw, const std::string& ronde,
                             int keer, const std::vector<std::string>& omgeving = {},
                             const std::vector<std::string_view>& weg = {}) {
    std::string stappen = opbouw;
    for (int k = 0; k < keer; ++k) stappen += "\n---\n" + ronde;
    stappen += "\n---\nreturn window.uit;";
    std::ofstream(map / "stappen.txt") << stappen;
    auto r = toets::schermtest_draaien(map, {"-f", (map / "stappen.txt").string()}, omgeving, weg);
    std::string laatste = r.uit.substr(0, r.uit.find_last_not_of('\n') + 1);
    laatste = laatste.substr(laatste.find_last_of('\n') + 1);
    Json j = Json::parse(laatste, nullptr, false);
    if (r.code != 0 || !j.is_object()) {
        std::fprintf(stderr, "vz-schermtest: %s\n%s\n", r.fout.c_str(), r.uit.c_str());
        return Json::object();
    }
    return j;
}

// The same in a temporary folder of its own, removed afterwards; `voorbereiden` (folder) fills
// it and answers the extra environment ("NAME=value").
template <class F>
Json metingen_in_eigen_map(const std::string& naam, F&& voorbereiden, const std::string& opbouw, const std::string& ronde,
                           int keer, const std::vector<std::string_view>& weg = {}) {
    bench_hulp::Werkmap map(naam);
    const std::vector<std::string> omgeving = voorbereiden(map.map);
    return metingen_draaien(map.map, opbouw, ronde, keer, omgeving, weg);
}

inline double mediaan(const Json& lijst) {
    std::vector<double> v;
    for (const auto& x : lijst) v.push_back(x.get<double>());
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One benchmark from the list `soort` of the measurements `m`.
inline void meting(benchmark::State& state, const Json& m, const char* soort, const char* peer) {
    if (!m.contains(soort) || m[soort].empty()) {
        state.SkipWithError("the page gave no measurements");
        return;
    }
    const Json& lijst = m[soort];
    size_t i = 0;
    for (auto _ : state) state.SetIterationTime(lijst[i++ % lijst.size()].get<double>() / 1000.0);
    state.counters["mediaan_ms"] = mediaan(lijst);
    if (peer && m.contains(peer)) state.counters["verhouding"] = mediaan(lijst) / std::max(mediaan(m[peer]), 1e-9);
}

}  // namespace vz::bench_scherm
