// Speed of the document preview and the template editor in the real window, driven as the
// screen-test tool drives it: the preview of a 50-line invoice opened and painted (goal
// 300 ms), and with a 200 kB own template the editor's render after its pause, from the
// request until the new preview is painted (goal 100 ms). The peer, in the same page: the same
// `document_html` request written into a bare sandboxed frame and painted. Each benchmark
// reports the page's own samples as manual time; "verhouding" is ours / peer (medians). A
// painted frame is two animation frames away, so some 17 to 33 ms of each figure is the wait
// for the frame itself.
#include <filesystem>
#include <string>

#include "overname/nieuw.h"
#include "schermmeting.h"

namespace {

using vz::schermmeting::Json;

constexpr int KEER = 8;

// The first step makes the invoice, the 200 kB template and the peer's frame.
const std::string OPBOUW = R"(
const wacht = async (f, ms = 20000) => { const t0 = performance.now(); while (!f()) { if (performance.now() - t0 > ms) throw new Error('wacht: ' + f); await new Promise(r => setTimeout(r, 1)); } };
await wacht(() => window.vzKlaar && window.Voorbeeld);
const frame = () => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
const k = await api('klant_save', { klant: { Bedrijfsnaam: 'Rivolo BV', IsBedrijf: 1 } });
const n = await api('factuur_nieuw', { klantId: k.klantId, soort: 0 });
const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
const regels = [];
for (let i = 1; i <= 50; i++) regels.push({ tekst: false, herrekenen: true, omschrijving: 'Werkzaamheden regel ' + i, hoeveelheid: i % 4 + 1, prijs: 12.5 * i, pct: 21, korting: 0 });
await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: { datum: '2026-03-02', regelsIncl: false }, regels });
const zev = (await api('sjabloon_lees', { id: 'zev' })).html;
let blokken = '';
for (let i = 0; blokken.length + zev.length < 200 * 1024; i++) blokken += '<div class="extra" style="margin-top: 1mm">Vaste tekst ' + i + ' met {{doc.nummer}} en <b>nadruk</b></div>\n';
const groot = zev.replace(/<\/body>/i, blokken + '</body>');
const eigen = await api('sjabloon_opslaan', { id: null, naam: 'Groot', basis: 'zev', html: groot });
const kaal = document.createElement('iframe');
kaal.setAttribute('sandbox', 'allow-same-origin');
kaal.style.cssText = 'position:fixed;inset:60px 40% 20px 20px;z-index:100;background:#fff';
const kaalLaden = html => new Promise(r => { kaal.onload = r; kaal.srcdoc = html; });
Object.assign(window, { wacht, frame, handle: n.cardsHandle, eigenId: eigen.id, grootte: groot.length, kaal, kaalLaden,
  uit: { voorbeeld: [], kaalVoorbeeld: [], render: [], kaalRender: [] } });
await Factuur.open({ CardsHandle: n.cardsHandle, FullCardID: '' });
return groot.length;
)";

const std::string RONDE = R"(
// The preview: from the button to the painted sheet.
await wacht(() => document.querySelector('#factDlg [data-a=voorbeeld]'));
const vb = () => Voorbeeld.staat();
let t0 = performance.now();
document.querySelector('#factDlg [data-a=voorbeeld]').click();
await wacht(() => vb() && vb().open && vb().geladen);
await frame();
uit.voorbeeld.push(performance.now() - t0);
t0 = performance.now();
const a = await api('document_html', { cardsHandle: handle });
document.body.appendChild(kaal);
await kaalLaden(a.html);
await frame();
uit.kaalVoorbeeld.push(performance.now() - t0);
kaal.remove();
// The editor on the 200 kB template: one change, rendered at once (its pause is over).
vb().sjabloon = eigenId;
document.querySelector('#vbDlg [data-a=aanpassen]').click();
const ed = () => vb().ed;
await wacht(() => ed() && ed().inFrame === ed().bron);
for (let i = 0; i < 3; i++) {
  t0 = performance.now();
  window.nx = (window.nx || 0) + 1;
  Voorbeeld.Editor.wijzig(ed().bron.replace(/Vaste tekst 7x* /, 'Vaste tekst 7' + 'x'.repeat(window.nx) + ' '), null, 0);
  await wacht(() => ed().inFrame === ed().bron);
  await frame();
  uit.render.push(performance.now() - t0);
  t0 = performance.now();
  const b = await api('document_html', { cardsHandle: handle, sjabloon: eigenId, bron: ed().bron });
  document.body.appendChild(kaal);
  await kaalLaden(b.html);
  await frame();
  uit.kaalRender.push(performance.now() - t0);
  kaal.remove();
}
Voorbeeld.Editor.stoppen();
await wacht(() => document.querySelector('.bevestig-wrap'));
document.querySelector('.bevestig-wrap .ja').click();
await wacht(() => !vb().ed);
document.querySelector('#vbDlg [data-a=terug]').click();
await wacht(() => !vb().open);
return true;
)";

const Json& metingen() {
    static const Json uit = [] {
        std::string sjabloon = (std::filesystem::temp_directory_path() / "vz-bench-voorbeeld-XXXXXX").string();
        std::filesystem::path map = ::mkdtemp(sjabloon.data());
        const auto db = map / "veldorix.sqlite";
        Json j = Json::object();
        if (auto r = vz::database_nieuw_maken(db.string()); !r) std::fprintf(stderr, "database: %s\n", r.error().c_str());
        else {
            std::string stappen = OPBOUW;
            for (int k = 0; k < KEER; ++k) stappen += "\n---\n" + RONDE;
            stappen += "\n---\nreturn window.uit;";
            j = vz::schermmeting::stappen_meten(map, stappen, {"VELDORIX_DB=" + db.string()});
        }
        std::error_code ec;
        std::filesystem::remove_all(map, ec);
        return j;
    }();
    return uit;
}

void meting(benchmark::State& state, const char* soort, const char* peer) {
    vz::schermmeting::meting(state, metingen(), soort, peer);
}

void BM_VoorbeeldOpenen50Regels(benchmark::State& s) { meting(s, "voorbeeld", "kaalVoorbeeld"); }
void BM_KaalVoorbeeld50Regels(benchmark::State& s) { meting(s, "kaalVoorbeeld", nullptr); }
void BM_EditorRender200kB(benchmark::State& s) { meting(s, "render", "kaalRender"); }
void BM_KaalRender200kB(benchmark::State& s) { meting(s, "kaalRender", nullptr); }

}  // namespace

BENCHMARK(BM_VoorbeeldOpenen50Regels)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaalVoorbeeld50Regels)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorRender200kB)->UseManualTime()->Iterations(KEER * 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaalRender200kB)->UseManualTime()->Iterations(KEER * 3)->Unit(benchmark::kMillisecond);
