// Speed of the window and the PDF maker, each beside a peer in the same process:
//   - an invoke from the page through the binding to the back end and back, beside a
//     bare DevTools evaluation (the floor of any page round trip);
//   - one invoice PDF in the warm headless browser: a small hand-written page, and a one-page
//     invoice of the built-in template filled with the sample data of the document tests;
//   - the template invoice through `html_naar_pdf_bytes` beside a bare headless Chromium
//     that only writes the same HTML into a page and calls Page.printToPDF, taking turns in
//     one benchmark, one at a time and three at once (counter "verhouding": ours / bare);
//   - a start up to the first painted page of the window (crash capture installed first, as
//     the program does; headless, and visible when DISPLAY is set), beside starting the
//     browser alone.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "backup/crash.h"
#include "document/ingebouwd.h"
#include "document/sjabloon.h"
#include "platform/devtools.h"
#include "platform/omgeving.h"
#include "platform/pdf.h"
#include "platform/venster.h"

using namespace vz;
namespace fs = std::filesystem;

namespace {

const std::string INDEX = "<!doctype html><html><head><meta charset=utf-8><title>b</title></head><body>b</body></html>";
const std::string FACTUUR = R"(<!doctype html><html><head><meta charset="utf-8"><style>body{font-family:sans-serif;margin:20mm}
table{width:100%;border-collapse:collapse}td{border-bottom:1px solid #ccc;padding:2mm}</style></head><body>
<h1>Factuur 2026-0001</h1><table><tr><td>Advies</td><td>10</td><td>€ 95,00</td><td>€ 950,00</td></tr>
<tr><td>Reiskosten</td><td>1</td><td>€ 45,00</td><td>€ 45,00</td></tr></table><p>Totaal € 1.203,95</p></body></html>)";

std::optional<UiBestand> bestanden(std::string_view pad) {
    if (pad != "index.html") return std::nullopt;
    return UiBestand{pad, "text/html", {reinterpret_cast<const unsigned char*>(INDEX.data()), INDEX.size()}};
}

fs::path werkmap() {
    static fs::path m = [] {
        std::string s = "/tmp/vz-bench-XXXXXX";
        return fs::path(::mkdtemp(s.data()));
    }();
    return m;
}

struct Open {
    std::unique_ptr<Venster> venster;
    std::thread lus;
    explicit Open(bool zichtbaar = false) {
        VensterOpties o;
        o.verborgen = !zichtbaar;
        o.titel = "VELDORIX ZEV";
        o.profielmap = (werkmap() / ("profiel-" + std::to_string(std::rand()))).string();
        o.bestanden = bestanden;
        venster = std::move(*Venster::openen(o));
        venster->bij_invoke([](const std::string&, const Json& args, DirectAntwoord a) { a(args); });
        lus = std::thread([this] { venster->lus(); });
        (void)venster->openen_op("index.html");
        // Loaded, and two frames later painted.
        (void)venster->evalueren("await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));",
                                 std::chrono::seconds(20));
    }
    ~Open() {
        venster->sluiten();
        lus.join();
    }
};

void BM_InvokeRondje(benchmark::State& st) {
    Open o;
    for (auto _ : st) {
        // 100 invokes one after another, timed in the page.
        auto r = o.venster->evalueren(
            "const t0 = performance.now(); for (let i = 0; i < 100; i++) await window.veldorix.invoke('echo', {i});"
            " return (performance.now() - t0) / 100;",
            std::chrono::seconds(30));
        st.SetIterationTime(r ? r->get<double>() / 1000.0 : 1.0);
    }
}
BENCHMARK(BM_InvokeRondje)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

// One argument of st.range(0) bytes from the page to the back end and back, timed in the page.
void BM_InvokeGroot(benchmark::State& st) {
    Open o;
    const std::string n = std::to_string(st.range(0));
    for (auto _ : st) {
        auto r = o.venster->evalueren("const s = 'x'.repeat(" + n + "); const t0 = performance.now();"
                                      " const a = await window.veldorix.invoke('echo', {s});"
                                      " if (a.s.length !== s.length) throw new Error('kort');"
                                      " return performance.now() - t0;",
                                      std::chrono::seconds(60));
        st.SetIterationTime(r ? r->get<double>() / 1000.0 : 1.0);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * st.range(0));
}
BENCHMARK(BM_InvokeGroot)->Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20)->Arg(10 << 20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EvaluatieRondje(benchmark::State& st) {
    Open o;
    for (auto _ : st) benchmark::DoNotOptimize(o.venster->evalueren("return 1", std::chrono::seconds(10)));
}
BENCHMARK(BM_EvaluatieRondje)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_FactuurPdfWarm(benchmark::State& st) {
    fs::path doel = werkmap() / "factuur.pdf";
    (void)html_naar_pdf(FACTUUR, doel.string());  // warms the browser
    for (auto _ : st) {
        auto r = html_naar_pdf(FACTUUR, doel.string());
        if (!r) st.SkipWithError(r.error().c_str());
    }
}
BENCHMARK(BM_FactuurPdfWarm)->Unit(benchmark::kMillisecond)->Iterations(30);

// The sample invoice cut down to one page: two lines, no payment link, no terms.
std::optional<std::string> sjabloonfactuur() {
    std::ifstream in(fs::path(VZ_BENCH_BRON) / "tests/document/gegevens/nl.json");
    Json d = Json::parse(in, nullptr, false);
    if (!d.is_object() || !d["regels"].is_array() || d["regels"].size() < 3) return std::nullopt;
    d["regels"] = Json::array({d["regels"][1], d["regels"][2]});
    d["doc"]["afsluit"] = "";
    d["betaallink"] = nullptr;
    d["heeftVoorwaarden"] = false;
    d["voorwaarden"] = "";
    d["betaaltekst"] = "";
    d["voetregel"] = "";
    auto html = sjabloon_vullen(ingebouwd_sjabloon("zev").html, d);
    if (!html) return std::nullopt;
    return *html;
}

void BM_SjabloonfactuurPdfWarm(benchmark::State& st) {
    auto html = sjabloonfactuur();
    if (!html) {
        st.SkipWithError("sample invoice not readable");
        return;
    }
    fs::path doel = werkmap() / "sjabloonfactuur.pdf";
    (void)html_naar_pdf(*html, doel.string());  // warms the browser
    for (auto _ : st) {
        auto r = html_naar_pdf(*html, doel.string());
        if (!r) st.SkipWithError(r.error().c_str());
    }
}
BENCHMARK(BM_SjabloonfactuurPdfWarm)->Unit(benchmark::kMillisecond)->Iterations(30);

// The bare peer: one headless Chromium over the same pipe client, one page per caller,
// nothing else around the print.
struct KaalPdf {
    std::unique_ptr<DevtoolsPijp> pijp;
    struct Pagina {
        std::string sessie, frame;
    };
    std::vector<Pagina> paginas;
    explicit KaalPdf(int n) {
        BrowserOpties b;
        b.profielmap = (werkmap() / ("kaal-pdf-" + std::to_string(std::rand()))).string();
        pijp = std::move(*DevtoolsPijp::starten(b));
        for (int i = 0; i < n; ++i) {
            auto doel = pijp->vraag("Target.createTarget", {{"url", "about:blank"}});
            auto s = pijp->vraag("Target.attachToTarget", {{"targetId", doel->value("targetId", "")}, {"flatten", true}});
            Pagina p{s->value("sessionId", ""), ""};
            (void)pijp->vraag("Page.enable", Json::object(), p.sessie);
            auto boom = pijp->vraag("Page.getFrameTree", Json::object(), p.sessie);
            p.frame = boom->value("/frameTree/frame/id"_json_pointer, std::string());
            paginas.push_back(p);
        }
    }
    bool afdrukken(int i, const std::string& html) {
        const Pagina& p = paginas[static_cast<size_t>(i)];
        auto geladen = pijp->wachter("Page.loadEventFired", p.sessie);
        if (!pijp->vraag("Page.setDocumentContent", {{"frameId", p.frame}, {"html", html}}, p.sessie)) return false;
        if (!geladen->wachten(std::chrono::seconds(20))) return false;
        auto pdf = pijp->vraag("Page.printToPDF",
                               {{"paperWidth", 210 / 25.4}, {"paperHeight", 297 / 25.4}, {"marginTop", 0},
                                {"marginBottom", 0}, {"marginLeft", 0}, {"marginRight", 0}, {"printBackground", true}},
                               p.sessie);
        return pdf && pdf->contains("data");
    }
};

// Runs f(i) for i < n on n threads at once and answers the wall time in seconds.
template <class F>
double tegelijk(int n, F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> d;
    for (int i = 0; i < n; ++i) d.emplace_back([&f, i] { f(i); });
    for (auto& t : d) t.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SjabloonfactuurTegenKaal(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    auto html = sjabloonfactuur();
    if (!html) {
        st.SkipWithError("sample invoice not readable");
        return;
    }
    KaalPdf kaal(n);
    std::atomic<bool> goed{true};
    auto eigen_ronde = [&] {
        return tegelijk(n, [&](int) {
            if (!html_naar_pdf_bytes(*html)) goed = false;
        });
    };
    auto kale_ronde = [&] {
        return tegelijk(n, [&](int i) {
            if (!kaal.afdrukken(i, *html)) goed = false;
        });
    };
    for (int i = 0; i < 3; ++i) eigen_ronde(), kale_ronde();  // both warm
    double eigen = 0, kaal_totaal = 0;
    for (auto _ : st) {
        double e = eigen_ronde();
        kaal_totaal += kale_ronde();
        eigen += e;
        st.SetIterationTime(e);
    }
    if (!goed) st.SkipWithError("a PDF failed");
    st.counters["kaal_ms"] = kaal_totaal * 1000 / static_cast<double>(st.iterations());
    st.counters["verhouding"] = eigen / kaal_totaal;
}
BENCHMARK(BM_SjabloonfactuurTegenKaal)->Arg(1)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_StartTotEerstePagina(benchmark::State& st) {
    for (auto _ : st) {
        // As the program starts: crash capture first (hooks, handlers, the crash folder).
        crash_installeren((werkmap() / "gegevens").string());
        Open o;
        benchmark::DoNotOptimize(o.venster.get());
    }
}
BENCHMARK(BM_StartTotEerstePagina)->Unit(benchmark::kMillisecond)->Iterations(5);

// The visible app window up to its first painted page (needs DISPLAY, e.g. under Xvfb).
void BM_StartZichtbaarVenster(benchmark::State& st) {
    if (!beeldscherm_aanwezig()) {
        st.SkipWithError("no DISPLAY");
        return;
    }
    for (auto _ : st) {
        Open o(true);
        benchmark::DoNotOptimize(o.venster.get());
    }
}
BENCHMARK(BM_StartZichtbaarVenster)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BrowserStartAlleen(benchmark::State& st) {
    for (auto _ : st) {
        BrowserOpties b;
        b.profielmap = (werkmap() / ("kaal-" + std::to_string(std::rand()))).string();
        auto p = DevtoolsPijp::starten(b);
        if (p) (void)(*p)->vraag("Browser.getVersion");
    }
}
BENCHMARK(BM_BrowserStartAlleen)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
