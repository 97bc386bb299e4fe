// Speed of the takeover dialog in the real front end (the program's own ui files in a headless
// window whose back end answers from memory), each beside a peer in the same page:
//   - the choose screen: from the call of `Imp.open` until all of 200 found sources stand
//     painted (the answer of `import_bronnen`, the first draw, "Alle 200 tonen"); goal 100 ms;
//   - the done screen: from the event "klaar" with a report of 200 tables until it stands
//     painted; goal 200 ms.
// The peer draws the same texts as plain rows into an element of the same page and waits for
// the same paint (counter "verhouding": ours / peer).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "app/ui_bestanden.h"
#include "platform/venster.h"

using namespace vz;
namespace fs = std::filesystem;

namespace {

Json bronnen(int n) {
    Json lijst = Json::array();
    for (int i = 0; i < n; ++i)
        lijst.push_back({{"pad", "/home/zoz/Documenten/VELDORIX/VELDORIX QZ Backup [32.1." + std::to_string(i) + "].zip"},
                         {"naam", "VELDORIX QZ Backup [32.1." + std::to_string(i) + "].zip"},
                         {"wat", "Backup VELDORIX QZ"},
                         {"versie", "32.1." + std::to_string(i)},
                         {"grootte", 1000 + 37817 * i},
                         {"gewijzigd", 1700000000 - 86400 * i}});
    return {{"bronnen", lijst}, {"huidig", "/home/zoz/.local/share/VELDORIX/ZEV/veldorix.sqlite"}, {"vorige", nullptr},
            {"vast", false}, {"nieuwste", "32.1.1.1.QZ"}};
}

// A report whose 200 tables are gone from the newest structure, each with two gone columns.
Json rapport(int n) {
    Json weg = Json::array(), kolommen = Json::array();
    for (int i = 0; i < n; ++i) {
        const std::string t = "oudetabel" + std::to_string(i);
        weg.push_back({{"rijen", i + 1}, {"tabel", t}, {"verouderd", i % 2 == 0}});
        kolommen.push_back({{"kolommen", {{{"kolom", "Veld1"}, {"rijen", 3}}, {{"kolom", "Veld2"}, {"rijen", 4}}}}, {"tabel", t}});
    }
    return {{"bron", {{"bestand", "/x/b.zip"}, {"soort", "QZ"}, {"versie", "31.0"}, {"tekenset", "UTF-8"}}},
            {"doel", "/x/import/2026-12-16 175800 b.sqlite"},
            {"duurMs", 4321},
            {"nieuwsteVersie", "32.1.1.1.QZ"},
            {"samenvatting", {{"klanten", 12345}, {"facturen", 67890}}},
            {"fouten", Json::array({"Tabel x: kapot"})},
            {"wezen", Json::array({{{"rijen", 2}, {"tabel", "cardlines"}, {"verwijstNaar", "cards"}}})},
            {"tabellenWeg", weg},
            {"kolommenWeg", kolommen},
            {"appfixesUitgevoerd", Json::array({"1", "2"})},
            {"appfixesOpen", Json::array({{{"naam", "8.33EMAIL"}, {"unit", "e-mail"}, {"code", Json::array()}}})}};
}

struct Scherm {
    std::unique_ptr<Venster> venster;
    std::thread lus;
    fs::path map;
    std::string fout;  // why the window did not stand ready; empty when it does
    Scherm() {
        std::string s = "/tmp/vz-bench-imp-XXXXXX";
        map = ::mkdtemp(s.data());
        VensterOpties o;
        o.verborgen = true;
        o.titel = "VELDORIX ZEV";
        o.profielmap = (map / "profiel").string();
        o.bestanden = ui_bestand;
        auto v = Venster::openen(o);
        if (!v) {
            fout = v.error();
            return;
        }
        venster = std::move(*v);
        const Json lijst = bronnen(200);
        venster->bij_invoke([lijst](const std::string& naam, const Json&, DirectAntwoord a) {
            if (naam == "verbinding")
                a(Json{{"modus", "alleen"}, {"naam", "bench"}, {"fout", nullptr}, {"hoofd", nullptr}});
            else if (naam == "import_bronnen")
                a(lijst);
            else
                a(Json(nullptr));
        });
        lus = std::thread([this] { venster->lus(); });
        if (auto r = venster->openen_op("index.html"); !r) {
            fout = r.error();
            return;
        }
        auto r = venster->evalueren("await new Promise(r => window.vzKlaar ? r() : document.addEventListener('vz-klaar', r));"
                                    "window.geverfd = () => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
                                    "const p = document.createElement('div'); p.id = 'peer'; document.body.appendChild(p);",
                                    std::chrono::seconds(30));
        if (!r) fout = r.error();
    }
    ~Scherm() {
        if (venster) venster->sluiten();
        if (lus.joinable()) lus.join();
        std::error_code ec;
        fs::remove_all(map, ec);
    }
    double ms(const std::string& bron) {
        auto r = venster->evalueren(bron, std::chrono::seconds(30));
        return r && r->is_number() ? r->get<double>() : 1e6;
    }
};

// Ours and the peer in turns, each timed in the page; the iteration's time is ours.
void in_beurten(benchmark::State& st, Scherm& s, const std::string& ons_bron, const std::string& peer_bron) {
    if (!s.fout.empty()) {
        st.SkipWithError(s.fout.c_str());
        return;
    }
    double ons = 0, peer = 0;
    for (auto _ : st) {
        const double o = s.ms(ons_bron);
        peer += s.ms(peer_bron);
        ons += o;
        st.SetIterationTime(o / 1000.0);
    }
    st.counters["verhouding"] = peer > 0 ? ons / peer : 0;
}

void BM_ImportKiezen(benchmark::State& st) {
    Scherm s;
    in_beurten(st, s,
               "document.getElementById('peer').textContent = ''; const t0 = performance.now(); await Imp.open();"
               "document.querySelector('#impDlg [data-act=alles]').click(); await geverfd();"
               "if (document.querySelectorAll('.imp-bron').length !== 200) throw new Error('niet 200');"
               "const t = performance.now() - t0; Imp.sluit(); return t;",
               "const t0 = performance.now();"
               "const a = await window.veldorix.invoke('import_bronnen', {}); const p = document.getElementById('peer');"
               "p.innerHTML = a.bronnen.map(b => '<div><b>' + esc(b.wat) + '</b> ' + esc(b.versie) + ' ' + esc(b.naam) + ' ' +"
               "  esc(b.gewijzigd) + ' ' + esc(b.grootte) + '</div>').join('');"
               "await geverfd(); const t = performance.now() - t0; p.textContent = ''; return t;");
}
BENCHMARK(BM_ImportKiezen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ImportKlaar(benchmark::State& st) {
    Scherm s;
    const std::string r = "const r = " + rapport(200).dump() + ";";
    in_beurten(st, s,
               r + "const t0 = performance.now();"
                   "document.dispatchEvent(new CustomEvent('import', {detail: {soort: 'klaar', rapport: r}}));"
                   "await geverfd(); const t = performance.now() - t0; Imp.sluit(); return t;",
               r + "const t0 = performance.now(); const p = document.getElementById('peer');"
                   "p.innerHTML = r.tabellenWeg.map(x => '<div><b>' + esc(x.tabel) + '</b> ' + esc(x.rijen) + '</div>').join('') +"
                   "  r.kolommenWeg.map(x => x.kolommen.map(k => '<div><b>' + esc(x.tabel + '.' + k.kolom) + '</b> ' +"
                   "  esc(k.rijen) + '</div>').join('')).join('');"
                   "await geverfd(); const t = performance.now() - t0; p.textContent = ''; return t;");
}
BENCHMARK(BM_ImportKlaar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
