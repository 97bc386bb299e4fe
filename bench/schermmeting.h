// Speed of a screen in the real window, driven as the screen-test tool drives it: one program
// start runs a first step that builds the page's rows and peer, then rounds that each push
// their timings (ms) into `window.uit`, and a last step returns `window.uit`. Each benchmark
// reports the page's own samples as manual time; "verhouding" is ours / peer (medians).
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vz::schermmeting {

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

}  // namespace vz::schermmeting

#ifndef VZ_SCHERMTEST
#define VZ_SCHERMTEST ::vz::schermmeting::schermtest_pad()
#endif
#include "../tests/schermtest.h"
#include "../tests/tools/nepdiensten.h"

namespace vz::schermmeting {

using Json = nlohmann::json;

// Every outside service at a stand-in on this computer, as the screen tests have it: started
// once, before the first program start, for this process (a window it opens itself) and for
// every program the tool starts from it. A service variable set beforehand stays as it is.
inline void diensten_op_deze_computer() {
    static const vz::test::Nepdiensten diensten;
    static const bool gezet = (diensten.omgeving_zetten(), true);
    (void)gezet;
}

// Runs the steps (separated by "---") in `map` and answers the JSON of the last step, or an
// empty object (with the tool's output on standard error) when the run failed. The names in
// `weg` are left out of the program's environment.
inline Json stappen_meten(const std::filesystem::path& map, const std::string& stappen,
                          const std::vector<std::string>& omgeving = {},
                          const std::vector<std::string_view>& weg = {}) {
    diensten_op_deze_computer();
    std::ofstream(map / "stappen.txt") << stappen;
    auto r = vz::toets::schermtest_draaien(map, {"-f", (map / "stappen.txt").string()}, omgeving, weg);
    std::string laatste = r.uit.substr(0, r.uit.find_last_not_of('\n') + 1);
    laatste = laatste.substr(laatste.find_last_of('\n') + 1);
    Json j = Json::parse(laatste, nullptr, false);
    if (r.code != 0 || !j.is_object()) {
        std::fprintf(stderr, "vz-schermtest: %s\n%s\n", r.fout.c_str(), r.uit.c_str());
        return Json::object();
    }
    return j;
}

// The first step, `keer` rounds, then `window.uit`, in one program start in a folder of its
// own that goes afterwards.
inline Json metingen(const std::string& naam, const std::string& opbouw, const std::string& ronde, int keer,
                     const std::vector<std::string>& omgeving = {}, const std::vector<std::string_view>& weg = {}) {
    std::string sjabloon = (std::filesystem::temp_directory_path() / ("vz-bench-" + naam + "-XXXXXX")).string();
    std::filesystem::path map = ::mkdtemp(sjabloon.data());
    std::string stappen = opbouw;
    for (int k = 0; k < keer; ++k) stappen += "\n---\n" + ronde;
    stappen += "\n---\nreturn window.uit;";
    Json j = stappen_meten(map, stappen, omgeving, weg);
    std::error_code ec;
    std::filesystem::remove_all(map, ec);
    return j;
}

// The same rounds for a screen whose output opens a file (a PDF): an `xdg-open` that opens
// nothing stands first on PATH while they run.
inline Json metingen_zonder_opener(const std::string& naam, const std::string& opbouw, const std::string& ronde,
                                   int keer) {
    std::string sjabloon = (std::filesystem::temp_directory_path() / ("vz-bench-" + naam + "-bin-XXXXXX")).string();
    const std::filesystem::path bin = ::mkdtemp(sjabloon.data());
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* pad = std::getenv("PATH");
    Json j = metingen(naam, opbouw, ronde, keer, {"PATH=" + bin.string() + ":" + (pad ? pad : "/usr/bin:/bin")});
    std::error_code ec;
    std::filesystem::remove_all(bin, ec);
    return j;
}

// The peer's page side, for a first step: `frame()` (a frame counts as painted after two
// animation frames) and the bare table `kaalVak` with `kaalTeken(rijen)`, the rows' texts
// written with one innerHTML, measured by `kaalMeten`. Later steps find them on `window`.
inline std::string kale_tabel() {
    return R"(
const frame = () => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
const kaalVak = document.createElement('div');
kaalVak.style.cssText = 'position:fixed;inset:80px 12px 40px 12px;overflow:auto;background:#fff;z-index:60';
const e = s => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
window.kaalTeken = lijst => { kaalVak.innerHTML = '<table>' + lijst.map(r => '<tr>' + r.map(x => '<td>' + e(x) + '</td>').join('') + '</tr>').join('') + '</table>'; };
// The peer's round: the texts painted as a bare table into `uit.kaal`, then with `woord` one
// plain filter per typed letter into `uit.kaalToets`. `kaalBegin`, `kaalLetter` (letter `i` of
// `woord`) and `kaalEinde` are that round in parts, for a page whose bare table takes so long
// that the parts must go in steps of their own.
window.kaalBegin = async teksten => {
  const t1 = performance.now();
  document.body.appendChild(kaalVak); kaalTeken(teksten); await frame(); window.uit.kaal.push(performance.now() - t1);
};
window.kaalLetter = async (teksten, woord, i) => {
  const t0 = performance.now(); const z = woord.slice(0, i);
  kaalTeken(teksten.filter(r => r.some(x => x.toLowerCase().includes(z)))); await frame(); window.uit.kaalToets.push(performance.now() - t0);
};
window.kaalEinde = () => kaalVak.remove();
window.kaalMeten = async (teksten, woord) => {
  await kaalBegin(teksten);
  for (let i = 1; woord && i <= woord.length; ++i) await kaalLetter(teksten, woord, i);
  kaalEinde();
};
Object.assign(window, {frame, kaalVak});
)";
}

// The page side of a first step that has set `antwoord` (the JSON text of the answer to show):
// the bare table of `kale_tabel`, and the opdracht `opdracht` answered by the page itself with
// `antwoord` (`meetOp()` the moment it was handed over, `echt` the real api).
inline std::string pagina_meting(const std::string& opdracht) {
    return kale_tabel() + R"(
const echt = window.api;
let antwoordOp = 0;
window.api = (cmd, args) => (cmd === ')" + opdracht +
           R"(' ? Promise.resolve().then(() => { const a = JSON.parse(antwoord); antwoordOp = performance.now(); return a; }) : echt(cmd, args));
Object.assign(window, {antwoord, echt, meetOp: () => antwoordOp});
)";
}

inline double mediaan(const Json& lijst) {
    std::vector<double> v;
    for (const auto& x : lijst) v.push_back(x.get<double>());
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One benchmark over the samples `soort` of the measurements, with the ratio to `peer`.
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

}  // namespace vz::schermmeting
