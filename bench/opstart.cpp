// Speed of a start: from starting the program (by the screen-test tool, headless, on an
// administration of grootbestand.h's size for 1 000 invoices) to the first screen's rows painted
// (two animation frames after they are in), beside a bare Chromium that opens a static page of
// those same rows (a fresh browser and profile each time, from its start to its page painted).
// The two take turns, KEER rounds each, in one run; the first round of ours only reads the rows
// the peer then paints. "verhouding" is ours / bare (medians). Beside it, from the page's own
// timeline: how many of the screen scripts were loading at the same moment at most
// ("gelijktijdig") and the time from the first script asked for to the last one in
// ("scripts_ms"). "pagina_ms" and "kaal_pagina_ms" are the part of each start from the
// navigation to the page on: what is left of a start once the browser and the program stand.
// The rows are waited for, not the whole page: the screens after the first one's come in once
// its rows are drawn; "alles_pagina_ms" is the page's time until every screen can be driven
// (`window.vzKlaar`), from the navigation on. Ours counts from the moment the tool starts the
// program, as the bare one counts from its browser's start; "vanaf_gereedschap_ms" and its
// "vanaf_gereedschap_verhouding" count from the tool's own start, with its stand-in services.
// VZ_BENCH_BESTAND names a file made before (by vz-grootbestand) to start on instead, such as
// one of a million invoices.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "grootbestand.h"
#include "mail/systeemmails.h"
#include "platform/venster.h"
#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;
using Klok = std::chrono::system_clock;

constexpr int KEER = 5;

double nu_ms() {
    return std::chrono::duration<double, std::milli>(Klok::now().time_since_epoch()).count();
}

// The one step of our start: until the shown tab's grid has its rows, two frames, then the
// moment (ms since 1970), the rows' texts and the scripts' timeline.
const std::string STAP = R"(
const tbody = () => document.querySelector('main.tab:not([hidden]) .grid tbody');
const rij = () => tbody() && tbody().querySelector('tr[data-i]');
// Seen as they come in (a tab shown or rows drawn), not at the next look 15 ms on.
await new Promise((klaar, fout) => {
  if (rij()) { klaar(); return; }
  const o = new MutationObserver(() => { if (rij()) { o.disconnect(); klaar(); } });
  o.observe(document.body, {childList: true, subtree: true, attributes: true, attributeFilter: ['hidden']});
  setTimeout(() => { o.disconnect(); fout(new Error('no rows in 50 s')); }, 50000);
});
await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
const klaar = Date.now(), pagina = performance.now();
const rijen = [...tbody().querySelectorAll('tr[data-i]')].map(tr => [...tr.cells].map(td => td.textContent));
const scripts = performance.getEntriesByType('resource').filter(e => e.name.endsWith('.js') && !/\/(app|crash)\.js$/.test(e.name))
  .map(e => [e.startTime, e.responseEnd]);
let gelijktijdig = 0;
for (const [a] of scripts) gelijktijdig = Math.max(gelijktijdig, scripts.filter(([b, c]) => b <= a && a < c).length);
const begin = Math.min(...scripts.map(s => s[0])), einde = Math.max(...scripts.map(s => s[1]));
await wachtOp(() => window.vzKlaar, 50000);
return {klaar, pagina, alles: performance.now(), rijen, gelijktijdig, scripts: scripts.length, scriptsMs: einde - begin};
)";

struct Meting {
    std::vector<double> eigen, kaal, gelijktijdig, scripts_ms, pagina, kaal_pagina, alles, vanaf_gereedschap;
    double scripts = 0;
};

// Our start, once: its time from the program's start and from the tool's, and the step's
// answer (empty when it failed).
Json eigen_start(const std::string& db, double& ms, double& vanaf_gereedschap) {
    vz::bench_hulp::Werkmap map("opstart");
    const auto beginbestand = map.map / "begin";
    const double t0 = nu_ms();
    Json j = stappen_meten(map.map, STAP, {"VELDORIX_DB=" + db, "VELDORIX_SCHERMTEST_BEGIN=" + beginbestand.string()});
    double begin = 0;
    std::ifstream(beginbestand) >> begin;
    const bool goed = j.is_object() && j.contains("klaar") && begin >= t0;
    ms = goed ? j["klaar"].get<double>() - begin : 0;
    vanaf_gereedschap = goed ? j["klaar"].get<double>() - t0 : 0;
    if (!goed) j = Json::object();
    return j;
}

// The bare browser, once: a fresh Chromium on a static page of `rijen`, to its page painted;
// `pagina_ms` is the part from its navigation on.
double kale_start(const std::string& pagina, double& pagina_ms) {
    vz::bench_hulp::Werkmap map("opstart-kaal");
    const double t0 = nu_ms();
    vz::VensterOpties o;
    o.verborgen = true;
    o.titel = "VELDORIX ZEV";
    o.profielmap = (map.map / "profiel").string();
    o.bestanden = [&pagina](std::string_view pad) -> std::optional<vz::UiBestand> {
        if (pad != "index.html") return std::nullopt;
        return vz::UiBestand{pad, "text/html; charset=utf-8",
                             {reinterpret_cast<const unsigned char*>(pagina.data()), pagina.size()}};
    };
    auto v = vz::Venster::openen(o);
    if (!v) return 0;
    auto& venster = **v;
    std::thread lus([&venster] { venster.lus(); });
    (void)venster.openen_op("index.html");
    auto r = venster.evalueren("await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
                               "return [Date.now(), performance.now()];",
                               std::chrono::seconds(30));
    const bool goed = r && r->is_array() && r->size() == 2;
    const double ms = goed ? (*r)[0].get<double>() - t0 : 0;
    pagina_ms = goed ? (*r)[1].get<double>() : 0;
    venster.sluiten();
    lus.join();
    return ms;
}

const Meting& metingen() {
    static const Meting m = [] {
        Meting m;
        vz::bench_hulp::Werkmap map("opstart-bestand");
        std::string db = (map.map / "klein.sqlite").string();
        if (const char* b = std::getenv("VZ_BENCH_BESTAND"); b && *b && std::filesystem::exists(b))
            db = b;
        else
            vz::bench_hulp::grootbestand_maken(db, vz::bench_hulp::omvang_voor(1000));
        double ms = 0, vanaf_gereedschap = 0;
        Json eerste = eigen_start(db, ms, vanaf_gereedschap);
        if (!eerste.contains("rijen")) return m;
        std::string pagina = "<!doctype html><html><head><meta charset=utf-8><title>VELDORIX ZEV</title></head><body><table>";
        for (const auto& rij : eerste["rijen"]) {
            pagina += "<tr>";
            for (const auto& cel : rij) pagina += "<td>" + vz::html_escape(cel.get<std::string>()) + "</td>";
            pagina += "</tr>";
        }
        pagina += "</table></body></html>";
        for (int i = 0; i < KEER; ++i) {
            double kaal_pagina = 0;
            m.kaal.push_back(kale_start(pagina, kaal_pagina));
            m.kaal_pagina.push_back(kaal_pagina);
            Json j = eigen_start(db, ms, vanaf_gereedschap);
            if (!j.contains("klaar")) continue;
            m.eigen.push_back(ms);
            m.vanaf_gereedschap.push_back(vanaf_gereedschap);
            m.gelijktijdig.push_back(j["gelijktijdig"].get<double>());
            m.scripts_ms.push_back(j["scriptsMs"].get<double>());
            m.pagina.push_back(j["pagina"].get<double>());
            m.alles.push_back(j["alles"].get<double>());
            m.scripts = j["scripts"].get<double>();
        }
        return m;
    }();
    return m;
}

void reeks(benchmark::State& state, const std::vector<double>& lijst, const std::vector<double>* peer) {
    if (lijst.empty()) {
        state.SkipWithError("no start gave its rows");
        return;
    }
    size_t i = 0;
    for (auto _ : state) state.SetIterationTime(lijst[i++ % lijst.size()] / 1000.0);
    const Json j = lijst;
    state.counters["mediaan_ms"] = mediaan(j);
    if (peer && !peer->empty()) state.counters["verhouding"] = mediaan(j) / std::max(mediaan(Json(*peer)), 1e-9);
}

void BM_StartTotEersteRijen(benchmark::State& state) {
    const Meting& m = metingen();
    reeks(state, m.eigen, &m.kaal);
    if (m.eigen.empty()) return;
    state.counters["gelijktijdig"] = mediaan(Json(m.gelijktijdig));
    state.counters["scripts_ms"] = mediaan(Json(m.scripts_ms));
    state.counters["scripts"] = m.scripts;
    state.counters["pagina_ms"] = mediaan(Json(m.pagina));
    state.counters["kaal_pagina_ms"] = mediaan(Json(m.kaal_pagina));
    state.counters["alles_pagina_ms"] = mediaan(Json(m.alles));
    state.counters["vanaf_gereedschap_ms"] = mediaan(Json(m.vanaf_gereedschap));
    if (!m.kaal.empty())
        state.counters["vanaf_gereedschap_verhouding"] = mediaan(Json(m.vanaf_gereedschap)) / std::max(mediaan(Json(m.kaal)), 1e-9);
}
BENCHMARK(BM_StartTotEersteRijen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);

void BM_KaleChromiumStatischePagina(benchmark::State& state) { reeks(state, metingen().kaal, nullptr); }
BENCHMARK(BM_KaleChromiumStatischePagina)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);

}  // namespace
