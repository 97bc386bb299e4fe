// Speed of the calendar print. In the real window: AgendaAfdruk.maak of a 62-day day print and
// of a 380-day list of 10 000 items (goal for the list's HTML: 1 s). In this process, with the
// PDF browser warm: agenda_pdf of those two documents (goals 3 s and 5 s) against the peer
// html_naar_pdf called directly on the same HTML in the same round; "verhouding" is ours / peer
// over all rounds (goal at most 1.10: the checks, the name, the folder and the save step). The
// transfer from the page to the program is not counted (the bridge: BM_InvokeGroot). Last, the
// rise of this process's peak memory while agenda_pdf makes a document of 40 000 000 bytes
// (goal at most 200 MB).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "agenda/agenda_pdf.h"
#include "platform/direct.h"
#include "platform/pdf.h"
#include "platform/staat.h"
#include "schermmeting.h"

namespace {

namespace fs = std::filesystem;
using vz::schermmeting::Json;

constexpr int KEER = 5;

// Items as the calendar hands them: the day print gets eight appointments a day (two of them
// overlapping, one with a note) and an all-day one every third day; the list gets 10 000 spread
// over 380 days with locations, notes and now and then an all-day one of three days.
const std::string OPBOUW = R"(
await wachtOp(() => window.vzKlaar && window.AgendaAfdruk);
const item = (titel, b, minuten, extra = {}) => {
  const e = new Date(b.getTime() + minuten * 60000);
  return { agenda: 'afspraken', titel, heleDag: false, b, e, balk: false, locatie: '', notitie: '', ...extra };
};
const dagItems = [];
for (let d = 0; d < 62; ++d) {
  for (let k = 0; k < 8; ++k) {
    const b = new Date(2026, 0, 5 + d, 8 + k, k === 3 ? 30 : 0);
    dagItems.push(item('Afspraak ' + d + '-' + k, b, k === 2 ? 120 : 50, { locatie: k % 2 ? 'Kantoor Utrecht' : '', notitie: k === 5 ? 'Bellen over de offerte\nen de planning' : '' }));
  }
  if (d % 3 === 0) dagItems.push({ agenda: 'afspraken', titel: 'Beurs ' + d, heleDag: true, b: new Date(2026, 0, 5 + d), e: new Date(2026, 0, 6 + d), balk: true });
}
const lijstItems = [];
for (let i = 0; i < 10000; ++i) {
  const d = Math.floor(i * 380 / 10000);
  if (i % 97 === 0) {
    lijstItems.push({ agenda: 'afspraken', titel: 'Vakantie ' + i, heleDag: true, b: new Date(2026, 0, 1 + d), e: new Date(2026, 0, 4 + d), balk: true });
    continue;
  }
  const b = new Date(2026, 0, 1 + d, 7 + (i % 11), (i % 4) * 15);
  lijstItems.push(item('Klantafspraak ' + i + ' met <Bakkerij & Zn>', b, 45 + (i % 3) * 30,
    { locatie: 'Ambachtsweg ' + (i % 90), notitie: i % 5 ? '' : 'Meenemen: offerte, tekeningen\nen de sleutel' }));
}
const sorteer = l => l.sort((x, y) => (y.balk - x.balk) || (x.b - y.b) || (y.e - x.e));
sorteer(dagItems); sorteer(lijstItems);
const dag = { stijl: 'dag', van: new Date(2026, 0, 5), tot: new Date(2026, 2, 7), items: dagItems };
const lijst = { stijl: 'lijst', van: new Date(2026, 0, 1), tot: new Date(2027, 0, 15), items: lijstItems };
const a = AgendaAfdruk.maak(dag), b = AgendaAfdruk.maak(lijst);
Object.assign(window, { dag, lijst, uit: { dag: [], lijst: [], dagHtml: a.html, lijstHtml: b.html, dagNaam: a.naam, lijstNaam: b.naam } });
return [a.html.length, b.html.length];
)";

const std::string RONDE = R"(
let t0 = performance.now();
AgendaAfdruk.maak(dag);
uit.dag.push(performance.now() - t0);
t0 = performance.now();
AgendaAfdruk.maak(lijst);
uit.lijst.push(performance.now() - t0);
return true;
)";

const Json& pagina() {
    static const Json m = vz::schermmeting::metingen("agendaafdruk", OPBOUW, RONDE, KEER);
    return m;
}

void BM_AfdrukHtml_Dag62(benchmark::State& st) { vz::schermmeting::meting(st, pagina(), "dag", nullptr); }
void BM_AfdrukHtml_Lijst10000(benchmark::State& st) { vz::schermmeting::meting(st, pagina(), "lijst", nullptr); }
BENCHMARK(BM_AfdrukHtml_Dag62)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(KEER);
BENCHMARK(BM_AfdrukHtml_Lijst10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(KEER);

// The direct command as the program registers it, with a stand-in zenity that answers the
// save dialog and an xdg-open that opens nothing.
struct Omgeving {
    fs::path map = fs::temp_directory_path() / ("vz-bench-agendaafdruk-" + std::to_string(::getpid()));
    vz::Diensten diensten;
    vz::DirectRegister direct{diensten};
    std::shared_ptr<vz::PlatformStaat> staat = std::make_shared<vz::PlatformStaat>();

    Omgeving() {
        // As the program does: a write to a browser that already went (the page pool still
        // closes its pages while the browser is closed at the end) is a failure, not the end
        // of this process before it cleans up.
        ::signal(SIGPIPE, SIG_IGN);
        fs::remove_all(map);
        fs::create_directories(map / "bin");
        fs::create_directories(map / "run");
        fs::permissions(map / "run", fs::perms::owner_all);
        // Room enough to measure a print that takes longer than the program allows it.
        diensten.limieten.pdf_laden = std::chrono::minutes(2);
        diensten.limieten.pdf_maken = std::chrono::minutes(10);
        vz::registreer_direct_agenda(direct);
        std::ofstream(map / "bin" / "zenity") << "#!/bin/sh\necho '" << (map / "opgeslagen.pdf").string() << "'\n";
        std::ofstream(map / "bin" / "xdg-open") << "#!/bin/sh\nexit 0\n";
        fs::permissions(map / "bin" / "zenity", fs::perms::owner_all);
        fs::permissions(map / "bin" / "xdg-open", fs::perms::owner_all);
        ::setenv("PATH", ((map / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);
        ::setenv("DISPLAY", ":99", 1);
        ::setenv("XDG_RUNTIME_DIR", (map / "run").c_str(), 1);
    }
    ~Omgeving() {
        vz::pdf_browser_sluiten();
        std::error_code ec;
        fs::remove_all(map, ec);
    }
    vz::Uitkomst<Json> agenda_pdf(const Json& args) {
        std::promise<vz::Uitkomst<Json>> p;
        auto f = p.get_future();
        direct.uitvoeren("agenda_pdf", args, staat, nullptr, [&p](vz::Uitkomst<Json> a) { p.set_value(std::move(a)); });
        return f.get();
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

using Klok = std::chrono::steady_clock;
double seconden(Klok::time_point t0) { return std::chrono::duration<double>(Klok::now() - t0).count(); }

// One round: the peer, then agenda_pdf, on the same document; ours is the reported time.
void pdf_rondes(benchmark::State& st, const char* soort, bool liggend, bool opslaan) {
    const Json& m = pagina();
    const std::string sleutel = std::string(soort) + "Html";
    if (!m.contains(sleutel)) return st.SkipWithError("the page gave no document");
    auto& o = omgeving();
    const std::string html = m[sleutel].get<std::string>();
    const Json args{{"html", html}, {"naam", m[std::string(soort) + "Naam"]}, {"liggend", liggend}, {"opslaan", opslaan}};
    vz::Papiermaat maat;
    maat.css_paginamaat = true;
    maat.getagd = false;
    const std::string kaal = (o.map / "kaal.pdf").string();
    if (auto warm = vz::html_naar_pdf(html, kaal, liggend, maat, o.diensten.limieten); !warm) return st.SkipWithError(warm.error().c_str());
    double wij = 0, peer = 0;
    bool peer_eerst = true;
    for (auto _ : st) {
        // The two take turns in going first, so that neither gains from the order.
        auto kaal_maken = [&]() -> bool {
            const auto t0 = Klok::now();
            auto r = vz::html_naar_pdf(html, kaal, liggend, maat, o.diensten.limieten);
            peer += seconden(t0);
            if (!r) st.SkipWithError(r.error().c_str());
            return static_cast<bool>(r);
        };
        if (peer_eerst && !kaal_maken()) return;
        const auto t0 = Klok::now();
        auto r = o.agenda_pdf(args);
        const double s = seconden(t0);
        if (!r || !r->is_string()) return st.SkipWithError(r ? "no path" : r.error().c_str());
        if (!peer_eerst && !kaal_maken()) return;
        peer_eerst = !peer_eerst;
        wij += s;
        st.SetIterationTime(s);
    }
    st.counters["peer_ms"] = peer * 1000.0 / static_cast<double>(st.iterations());
    st.counters["verhouding"] = wij / std::max(peer, 1e-9);
    st.counters["html_mb"] = static_cast<double>(html.size()) / 1e6;
}

void BM_AgendaPdf_Dag62(benchmark::State& st) { pdf_rondes(st, "dag", false, false); }
void BM_AgendaPdf_Dag62Opslaan(benchmark::State& st) { pdf_rondes(st, "dag", false, true); }
void BM_AgendaPdf_Lijst10000(benchmark::State& st) { pdf_rondes(st, "lijst", false, false); }
BENCHMARK(BM_AgendaPdf_Dag62)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(KEER);
BENCHMARK(BM_AgendaPdf_Dag62Opslaan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(KEER);
BENCHMARK(BM_AgendaPdf_Lijst10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// A field of /proc/self/status in kB (VmHWM: the peak resident size, VmRSS: the present one).
long status_kb(const char* veld) {
    std::ifstream in("/proc/self/status");
    std::string regel;
    while (std::getline(in, regel))
        if (regel.rfind(veld, 0) == 0) return std::strtol(regel.c_str() + std::strlen(veld) + 1, nullptr, 10);
    return -1;
}

// 40 000 000 bytes: the 62-day print, padded inside a comment so that the browser's work stays
// that of those pages while every byte travels the program's whole path.
void BM_AgendaPdf_40MB_Piekgeheugen(benchmark::State& st) {
    const Json& m = pagina();
    if (!m.contains("dagHtml")) return st.SkipWithError("the page gave no document");
    auto& o = omgeving();
    std::string html = m["dagHtml"].get<std::string>();
    const std::size_t slot = html.rfind("</body>");
    const std::string open = "<!--", dicht = "-->";
    html.insert(slot, open + std::string(vz::AGENDA_PDF_MAX - html.size() - open.size() - dicht.size(), 'x') + dicht);
    const Json args{{"html", std::move(html)}, {"naam", "Groot.pdf"}, {"liggend", false}, {"opslaan", false}};
    if (auto warm = o.agenda_pdf(args); !warm) return st.SkipWithError(warm.error().c_str());
    double stijging = 0;
    for (auto _ : st) {
        // Writing "5" to clear_refs resets the peak to the present size.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long voor = status_kb("VmRSS:");
        auto r = o.agenda_pdf(args);
        if (!r) return st.SkipWithError(r.error().c_str());
        stijging = std::max(stijging, static_cast<double>(status_kb("VmHWM:") - voor) / 1024.0);
    }
    st.counters["piek_erbij_mb"] = stijging;
    st.counters["html_mb"] = static_cast<double>(args["html"].get_ref<const std::string&>().size()) / 1e6;
}
BENCHMARK(BM_AgendaPdf_40MB_Piekgeheugen)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
