// The large administration through the bridge.
//
// The back end's memory while a list of 100 000 invoices goes to the page: the series search
// over all invoices of ten years on the large administration, asked from the page of a real
// window (in this process) through the dispatcher and answered over the pipe. Measured as the
// highest resident size above the warm state (the file's pages already in SQLite's cache, the
// allocator's freed memory handed back), against the size of the answer's JSON text:
//   "piek_per_json"      the whole call from the page (the arm's tree, its writing onto the
//                        pipe), goal under 3;
//   "arm_per_json"       the arm alone with its answer written as text, the peer.
//
// A tab's list (the quotes) the same way, timed: what the bridge adds to the arm's own call,
// beside the page's own parse of the same text.
//
// The first opdracht after the program started on the file (a trivial one, `db_info`, asked as
// soon as the shell is ready; the program ran once before, as on any day but the first; the
// median of STARTS starts, as one start's single call says little on a busy machine, and the
// highest of them, "eerste_hoogste"), beside the same opdracht after it ("later", the median of
// 20 in each start), the first one of the very first start ("nieuwProfiel") and the first one
// of a start that waits until the page has settled ("naRustig"):
// what the first pays beyond the later ones, and whether that is its own work or a wait for
// the start's own calls (the screens' counts and lists) that hold the database. Its peer is the
// file's first read ("eersteLezing"): a plain count of the documents on a connection just
// opened, its page cache empty (the system's file cache warm, as the program finds it); the
// goal is eerste <= later + eersteLezing ("marge" is what is left of that, negative when over).
// "paginaWacht" is how long the page's own thread took, from the moment the first one was
// asked, to come back to a task of its own: the part of the first that is the page still busy
// with its start (drawing the first screen, the start's other answers), not the back end.
// VZ_BENCH_FACTUREN sets another number of invoices (the other sizes follow in proportion).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifdef VZ_MIMALLOC
#include <mimalloc.h>
#endif

#include "app/registratie.h"
#include "db/staat.h"
#include "grootbestand.h"
#include "kern/dispatcher.h"
#include "kern/jsontekst.h"
#include "platform/venster.h"
#include "schermmeting.h"

namespace {

using namespace vz;

const std::string INDEX = "<!doctype html><html><head><meta charset=utf-8><title>p</title></head><body>p</body></html>";
const Aanroeper WIE{"0123456789abcdef", "bench"};
const Json ARGS = {{"van", "2016-01-01"}, {"tot", "2026-12-31"}, {"soorten", {"factuur"}}};

std::optional<UiBestand> bestanden(std::string_view pad) {
    if (pad != "index.html") return std::nullopt;
    return UiBestand{pad, "text/html", {reinterpret_cast<const unsigned char*>(INDEX.data()), INDEX.size()}};
}

// The resident size now and at its highest since the last reset, in bytes.
long status_kb(const char* veld) {
    std::ifstream in("/proc/self/status");
    std::string regel;
    const std::string naam = std::string(veld) + ":";
    while (std::getline(in, regel))
        if (regel.rfind(naam, 0) == 0) return std::atol(regel.c_str() + naam.size());
    return 0;
}
double rustig_rss() {
#ifdef VZ_MIMALLOC
    mi_collect(true);
#endif
    return status_kb("VmRSS") * 1024.0;
}
bool piek_terugzetten() {
    int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0) return false;
    const bool goed = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return goed;
}
double piek() { return status_kb("VmHWM") * 1024.0; }

// The large administration, made once for both benchmarks.
struct Groot {
    bench_hulp::Werkmap map{"brugpiek"};
    std::string pad = (map.map / "groot.sqlite").string();
    Groot() {
        bench_hulp::Omvang o;
        if (const char* f = std::getenv("VZ_BENCH_FACTUREN"); f && std::atoi(f) > 0) {
            const double k = std::atoi(f) / double(o.facturen);
            for (int* v : {&o.klanten, &o.producten, &o.facturen, &o.offertes, &o.orders, &o.bank, &o.uitgaven})
                *v = std::max(1, int(*v * k));
        }
        bench_hulp::grootbestand_maken(pad, o);
    }
};
Groot& groot() {
    static Groot g;
    return g;
}

void BM_LijstVan100000NaarDePagina(benchmark::State& st) {
#ifdef VZ_MIMALLOC
    mi_option_set(mi_option_decommit_delay, 0);
    mi_option_set(mi_option_segment_decommit_delay, 0);
#endif
    const std::string& pad = groot().pad;
    bench_hulp::Werkmap map{"brugpiek-venster"};
    auto staat = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{pad, bench_hulp::zeker(Db::openen(pad)), {}, nullptr, {}});
    ArmRegister arms;
    alle_arms_registreren(arms);
    Diensten diensten = diensten_bouwen();

    VensterOpties vo;
    vo.verborgen = true;
    vo.profielmap = (map.map / "profiel").string();
    vo.bestanden = bestanden;
    auto venster = bench_hulp::zeker(Venster::openen(vo));
    venster->bij_invoke([&](const std::string&, Json, DirectAntwoord a) {
        std::thread([&, a] { a(opdracht_uitvoeren(arms, diensten, *staat, WIE, "reeks_zoek", ARGS)); }).detach();
    });
    std::thread lus([&] { venster->lus(); });
    (void)venster->openen_op("index.html");
    (void)venster->evalueren("return 1", std::chrono::seconds(30));

    // Warm: the file's pages in the cache, the answer's size known.
    double json = 0;
    {
        auto r = bench_hulp::zeker(opdracht_uitvoeren(arms, diensten, *staat, WIE, "reeks_zoek", ARGS));
        json = double(json_schrijven(r).size());
    }
    double piek_brug = 0, piek_arm = 0, rijen = 0;
    const bool terug = piek_terugzetten();
    for (auto _ : st) {
        const double voor = rustig_rss();
        piek_terugzetten();
        auto t0 = std::chrono::steady_clock::now();
        auto n = venster->evalueren("const a = await window.veldorix.invoke('lijst', {}); return a.documenten.length;",
                                    std::chrono::seconds(120));
        st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        piek_brug = std::max(piek_brug, piek() - voor);
        if (n) rijen = n->get<double>();

        const double voor_arm = rustig_rss();
        piek_terugzetten();
        {
            auto r = bench_hulp::zeker(opdracht_uitvoeren(arms, diensten, *staat, WIE, "reeks_zoek", ARGS));
            // A written answer is its text already; a tree is written as the bridge writes it.
            if (!geschreven_json(r)) {
                std::string tekst = json_schrijven(r);
                benchmark::DoNotOptimize(tekst);
            }
        }
        piek_arm = std::max(piek_arm, piek() - voor_arm);
    }
    if (!terug) st.SkipWithError("/proc/self/clear_refs cannot reset the peak");
    st.counters["json_MB"] = json / 1e6;
    st.counters["rijen"] = rijen;
    st.counters["piek_MB"] = piek_brug / 1e6;
    st.counters["piek_per_json"] = piek_brug / json;
    st.counters["arm_per_json"] = piek_arm / json;
    venster->sluiten();
    lus.join();
}
BENCHMARK(BM_LijstVan100000NaarDePagina)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A tab's list to the page: the quotes (20 000 rows, some 3.4 MB of JSON) asked from the page
// of a real window through the dispatcher, the round as the page sees it ("rondje"), beside
// the back end's call itself in that round ("arm_ms") and the page's own JSON.parse of the same
// text ("parse_ms", what reading it costs the page at the least). What the bridge adds is
// "brug_ms" = rondje − arm; "gepakt_kB" is the size that went over the pipe.
void BM_OffertesNaarDePagina(benchmark::State& st) {
    const std::string& pad = groot().pad;
    bench_hulp::Werkmap map{"brugpiek-offertes"};
    auto staat = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{pad, bench_hulp::zeker(Db::openen(pad)), {}, nullptr, {}});
    ArmRegister arms;
    alle_arms_registreren(arms);
    Diensten diensten = diensten_bouwen();
    const Json args = Json::object();

    VensterOpties vo;
    vo.verborgen = true;
    vo.profielmap = (map.map / "profiel").string();
    vo.bestanden = bestanden;
    auto venster = bench_hulp::zeker(Venster::openen(vo));
    // The arm's own time of each round, taken in the call that answers the page.
    std::atomic<double> arm_nu{0};
    venster->bij_invoke([&](const std::string& naam, Json, DirectAntwoord a) {
        std::thread([&, naam, a] {
            const auto t0 = std::chrono::steady_clock::now();
            auto u = opdracht_uitvoeren(arms, diensten, *staat, WIE, "offertes", args);
            arm_nu = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            // Another opdracht gets the same answer as the library's text; a failure goes on as it is.
            if (naam != "offertes" && u) u = Json(json_schrijven(*u));
            a(std::move(u));
        }).detach();
    });
    std::thread lus([&] { venster->lus(); });
    (void)venster->openen_op("index.html");
    (void)venster->evalueren("return 1", std::chrono::seconds(30));
    // The same text in the page once, for its own parse.
    const double json = bench_hulp::zeker(venster->evalueren(
        "window.tekst = await window.veldorix.invoke('tekst', {}); return new TextEncoder().encode(window.tekst).length;",
        std::chrono::seconds(60))).get<double>();

    std::vector<double> arm, parse, brug;
    double gepakt = 0;
    for (auto _ : st) {
        auto r = venster->evalueren(R"(
          performance.clearResourceTimings();
          const t0 = performance.now();
          const a = await window.veldorix.invoke('offertes', {});
          const t1 = performance.now();
          JSON.parse(window.tekst);
          const t2 = performance.now();
          const e = performance.getEntriesByType('resource').filter(x => x.name.includes('/.antwoord/'));
          return {rondje: t1 - t0, parse: t2 - t1, rijen: a.rows.length, gepakt: e.length ? e[0].encodedBodySize : 0};)",
                                    std::chrono::seconds(60));
        if (!r || !r->contains("rondje")) {
            st.SkipWithError(r ? "no answer" : r.error().c_str());
            break;
        }
        const double rondje = (*r)["rondje"].get<double>();
        st.SetIterationTime(rondje / 1000.0);
        const double ms = arm_nu;
        arm.push_back(ms);
        brug.push_back(rondje - ms);
        parse.push_back((*r)["parse"].get<double>());
        gepakt = (*r)["gepakt"].get<double>();
    }
    auto mediaan = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    st.counters["arm_ms"] = mediaan(arm);
    st.counters["brug_ms"] = mediaan(brug);
    st.counters["parse_ms"] = mediaan(parse);
    st.counters["json_MB"] = json / 1e6;
    st.counters["gepakt_kB"] = gepakt / 1e3;
    venster->sluiten();
    lus.join();
}
BENCHMARK(BM_OffertesNaarDePagina)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

const std::string KLEIN = "const t0 = performance.now(); await api('db_info', {}); const ms = performance.now() - t0;";

void BM_EersteOpdrachtNaStart(benchmark::State& st) {
    using vz::schermmeting::mediaan;
    const std::vector<std::string> omgeving = {"VELDORIX_DB=" + groot().pad};
    const std::string eerste_stap =
        // At the moment the shell says it is ready, not at the next look of a wait that polls.
        "await new Promise((klaar, fout) => { if (window.vzKlaar) { klaar(); return; }"
        " document.addEventListener('vz-klaar', klaar, {once: true}); setTimeout(() => fout(new Error('not ready in 60 s')), 60000); });\n"
        "const tt = performance.now(); let wacht = null; setTimeout(() => { wacht = performance.now() - tt; }, 0);\n" +
        KLEIN +
        "\nawait wachtOp(() => wacht !== null, 60000);"
        "\nwindow.uit = {eerste: [ms], wacht, later: [], bezig: window.vzBezig.wat()}; return ms;";
    const std::string later_stap = "for (let i = 0; i < 20; i++) { " + KLEIN + " uit.later.push(ms); } return true;";
    // A start as on every day but the first: the program ran before in the same folder, so the
    // window's browser profile is there. A folder of its own each time ("nieuwProfiel") is the
    // very first start after installing, where the browser makes its profile while the page
    // asks; told beside it.
    bench_hulp::Werkmap thuis{"brugpiek-thuis"};
    (void)vz::schermmeting::stappen_meten(thuis.map, "await wachtTotRustig(60000); return {klaar: true};", omgeving);
    constexpr int STARTS = 5;
    Json m = {{"eerste", Json::array()}, {"later", Json::array()}, {"wacht", Json::array()}, {"bezig", Json::array()}};
    for (int i = 0; i < STARTS; ++i) {
        const Json een = vz::schermmeting::stappen_meten(
            thuis.map, eerste_stap + "\n---\n" + later_stap + "\n---\nreturn window.uit;", omgeving);
        if (!een.contains("eerste")) {
            st.SkipWithError("the page gave no measurements");
            return;
        }
        m["eerste"].push_back(een["eerste"][0]);
        for (const auto& l : een["later"]) m["later"].push_back(l);
        m["wacht"].push_back(een.value("wacht", 0.0));
        m["bezig"].push_back(een["bezig"]);
    }
    const Json nieuw = vz::schermmeting::metingen("brugpiek-start", eerste_stap, later_stap, 1, omgeving);
    const Json rustig = vz::schermmeting::metingen(
        "brugpiek-rustig", "await wachtTotRustig(60000);\n" + KLEIN + "\nwindow.uit = {naRustig: [ms]}; return ms;",
        "return true;", 1, omgeving);
    if (!nieuw.contains("eerste") || !rustig.contains("naRustig")) {
        st.SkipWithError("the page gave no measurements");
        return;
    }
    // The first read: the median of five fresh connections, each its own first read.
    Json lezingen = Json::array();
    for (int i = 0; i < 5; ++i) {
        auto db = bench_hulp::zeker(Db::openen(groot().pad));
        const auto t0 = std::chrono::steady_clock::now();
        auto n = bench_hulp::zeker(db.prepare("SELECT count(*) FROM cards"));
        (void)bench_hulp::zeker(n.stap());
        benchmark::DoNotOptimize(n.geheel(0));
        lezingen.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const double eerste = mediaan(m["eerste"]), later = mediaan(m["later"]), lezing = mediaan(lezingen);
    for (auto _ : st) st.SetIterationTime(eerste / 1000.0);
    st.counters["eerste_ms"] = eerste;
    st.counters["later_ms"] = later;
    st.counters["eersteLezing_ms"] = lezing;
    st.counters["marge_ms"] = later + lezing - eerste;
    st.counters["paginaWacht_ms"] = mediaan(m["wacht"]);
    st.counters["eerste_hoogste_ms"] = *std::max_element(m["eerste"].begin(), m["eerste"].end());
    st.counters["naRustig_ms"] = rustig["naRustig"][0].get<double>();
    st.counters["nieuwProfiel_ms"] = nieuw["eerste"][0].get<double>();
    std::fprintf(stderr, "still running when the first opdracht was asked: %s\n", m["bezig"].dump().c_str());
}
BENCHMARK(BM_EersteOpdrachtNaStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
