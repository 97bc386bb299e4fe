// Speed of the exchange dialog's import tab in the real window. A workbook of 50 000 rows by
// 30 columns is chosen through the tab's file input: from the choice to the painted preview
// (goal under 2 s), the read alone (the file encoded as the tab encodes it and
// `uitwissel_lees` with the same bytes, called by the page itself), and the time from the
// answer's arrival in the page (parsed) to the painted preview (goal 300 ms); beside it the
// older, indirect figure: the whole less the separate read. Then a sheet of 200 columns: one
// changed link redrawn and painted (goal 100 ms). The peer, in the same page: a bare table of the same texts written with one
// innerHTML. A frame counts as painted after the second animation frame.
#include <filesystem>
#include <fstream>
#include <string>

#include "schermmeting.h"
#include "uitwissel/xlsx.h"

namespace {

using namespace vz::schermmeting;
namespace fs = std::filesystem;

// Two workbooks go to a temporary folder, and a setup script and a round script go to the screen
// driver together with KEER. The page takes the times itself and collects them in the lists of
// `window.uit`. `metingen` does this once per process and keeps the result; after that each
// benchmark only passes one list, with or without a peer's list, to `meting`. The list names in
// the scripts and in the benchmarks must therefore agree, and the samples pushed per round fix the
// iteration counts at the bottom.
constexpr int KEER = 3;

// A workbook of `rijen` data rows under a header row, `kolommen` wide.
std::string werkmap(int rijen, int kolommen) {
    vz::Json kol = vz::Json::array(), data = vz::Json::array();
    for (int k = 0; k < kolommen; ++k) kol.push_back({{"titel", k == 0 ? std::string("Bedrijfsnaam") : "Kolom " + std::to_string(k)}});
    for (int r = 0; r < rijen; ++r) {
        vz::Json rij = vz::Json::array();
        for (int k = 0; k < kolommen; ++k) {
            // Mixes both cell kinds: columns 1, 4, 7 and so on hold numbers, the others text. Row
            // 3 gets 3 * 0.5 + 4 = 5.5 in column 4 and "Klant 3 veld 2" in column 2. At 30 columns
            // that is 10 numeric and 20 text cells per row.
            if (k % 3 == 1) rij.push_back(r * 0.5 + k);
            else rij.push_back("Klant " + std::to_string(r) + " veld " + std::to_string(k));
        }
        data.push_back(std::move(rij));
    }
    // The titles travel apart from the data, so `rijen` counts data rows only.
    auto w = vz::werkmap_lezen(vz::Json{{"bladen", {{{"naam", "Klanten"}, {"kolommen", kol}, {"rijen", data}}}}});
    auto b = vz::xlsx_schrijven(*w);
    return *b;
}

// Runs before the rounds and puts on `window` what their steps share. `wacht` polls every 20 ms,
// at most 1500 times (30 s), and then goes on without an error. The `JSON.parse` wrapper stamps
// `antwoordOp` only for texts over a million characters, so small messages leave it alone; the
// `Response.json` wrapper stamps at any size, and the last stamp wins. Of the two change listeners
// the capturing one runs first, so `t0` is set before the file is handed on as a drop. `kaal`
// removes its table after taking the time, so the removal is not counted.
const std::string OPBOUW = R"(
const wacht = async f => { for (let i = 0; i < 1500 && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && window.Uitwissel);
const frame = () => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
const kaalVak = document.createElement('div');
kaalVak.style.cssText = 'position:fixed;inset:80px 12px 40px 12px;overflow:auto;background:#fff;z-index:60';
const e = s => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const kaalTeken = lijst => { kaalVak.innerHTML = '<table>' + lijst.map(r => '<tr>' + r.map(x => '<td>' + e(x) + '</td>').join('') + '</tr>').join('') + '</table>'; };
const kaal = async (lijst, naar) => {
  const t = performance.now(); document.body.appendChild(kaalVak); kaalTeken(lijst); await frame(); naar.push(performance.now() - t); kaalVak.remove();
};
// The moment a large answer has arrived in the page, parsed: by a fetched response or by a
// message's text, whichever way the bridge brought it.
const echtJson = Response.prototype.json;
Response.prototype.json = function () { return echtJson.call(this).then(v => { window.antwoordOp = performance.now(); return v; }); };
const echtParse = JSON.parse;
JSON.parse = function (t, ...rest) { const v = echtParse.call(this, t, ...rest); if (typeof t === 'string' && t.length > 1e6) window.antwoordOp = performance.now(); return v; };
// The page reads a dropped workbook itself (a chosen one is read where it lies): the bench's
// own file input, which the screen-test tool fills, hands its file to the tab as a drop, and
// its change is the moment of the choice.
document.addEventListener('change', ev => { if (ev.target.id === 'uitwBestand') { window.t0 = performance.now(); window.gekozen = ev.target.files[0]; } }, true);
document.addEventListener('change', ev => {
  if (ev.target.id !== 'uitwBestand') return;
  const d = new DataTransfer();
  d.items.add(ev.target.files[0]);
  document.querySelector('#uitwDlg .uitw-sleep').dispatchEvent(new DragEvent('drop', { dataTransfer: d, bubbles: true, cancelable: true }));
});
window.invoerMaken = () => {
  document.querySelectorAll('#uitwBestand').forEach(i => i.remove());
  const i = document.createElement('input');
  i.type = 'file'; i.id = 'uitwBestand'; i.hidden = true;
  document.body.appendChild(i);
};
// As the tab encodes a file.
const base64 = f => new Promise(klaar => { const r = new FileReader(); r.onload = () => klaar(String(r.result).slice(String(r.result).indexOf(',') + 1)); r.readAsDataURL(f); });
// The preview of `naam` painted (and, with `koppel`, the link table too).
const klaarVoor = async (naam, koppel) => {
  await new Promise(r => { const kijk = () => { const b = document.querySelector('#uitwDlg .uitw-bestand b'); return b && b.textContent === naam && (!koppel || document.querySelector('#uitwDlg [data-im=kolom]')) ? r() : setTimeout(kijk, 1); }; kijk(); });
  await frame();
  return performance.now();
};
Object.assign(window, { frame, kaal, base64, klaarVoor });
window.uit = { totaal: [], lezen: [], voorbeeld: [], verschil: [], kaal: [], koppel: [], kaalKoppel: [] };
return true;
)";

// One round as a script: lines of `---` divide the steps, and an `@bestanden` step fills the file
// input with the path spliced in. What one step leaves for the next goes through `window`, since a
// step's own constants end with it. Each half closes and reopens the dialog and makes a new file
// input.
std::string ronde(const std::string& groot, const std::string& breed) {
    // `totaal` runs from the choice to the painted preview, `naAntwoord` from the parsed answer to
    // the same moment. The separate read starts only after the link table is there too, so it does
    // not compete with the drawing. `verschil` stops at 0 when that read took longer than the
    // whole. In the wide sheet columns 10 to 14 are changed in turn: 10, 12 and 14 get 'plaats',
    // 11 and 13 are emptied. That gives five `koppel` samples per round, each followed by a bare
    // table of the rows as they then stand.
    return R"(
Uitwissel.sluit();
await Uitwissel.open('import');
invoerMaken();
return true;
---
@bestanden #uitwBestand )" + groot + R"(
---
window.antwoordOp = 0;
const klaar = await klaarVoor('groot.xlsx');
const totaal = klaar - window.t0, naAntwoord = klaar - window.antwoordOp;
await klaarVoor('groot.xlsx', true);
// The read: the file encoded as the tab encodes it, and uitwissel_lees with its answer parsed.
const t = performance.now();
const data = await base64(window.gekozen);
const a = await invoke('uitwissel_lees', { data, naam: window.gekozen.name, taal: 'nl' });
const lezen = performance.now() - t;
uit.totaal.push(totaal); uit.lezen.push(lezen); uit.voorbeeld.push(naAntwoord); uit.verschil.push(Math.max(0, totaal - lezen));
await kaal(a.bladen[0].rijen.slice(0, 9), uit.kaal);
return true;
---
Uitwissel.sluit();
await Uitwissel.open('import');
invoerMaken();
return true;
---
@bestanden #uitwBestand )" + breed + R"(
---
await klaarVoor('breed.xlsx', true);
for (let i = 0; i < 5; ++i) {
  const sel = document.querySelector('#uitwDlg [data-im=kolom][data-kolom="' + (10 + i) + '"]');
  const t = performance.now();
  sel.value = i % 2 ? '' : 'plaats';
  sel.dispatchEvent(new Event('change', { bubbles: true }));
  await frame();
  uit.koppel.push(performance.now() - t);
  const rijen = [...document.querySelectorAll('#uitwDlg .uitw-koppel tbody tr')].map(tr => [...tr.children].map(td => td.textContent));
  await kaal(rijen, uit.kaalKoppel);
}
return true;
)";
}

const Json& metingen() {
    // The static makes the first benchmark that asks pay for the whole session; the later ones
    // read the same samples.
    static const Json uit = [] {
        // `mkdtemp` overwrites the six X's in place, so the template has to be a writable string.
        std::string sjabloon = (fs::temp_directory_path() / "vz-bench-uitwissel-XXXXXX").string();
        const fs::path map = ::mkdtemp(sjabloon.data());
        // The stream is a temporary: it is flushed and closed at the end of the statement, before
        // the page opens the file.
        std::ofstream(map / "groot.xlsx", std::ios::binary) << werkmap(50'000, 30);
        std::ofstream(map / "breed.xlsx", std::ios::binary) << werkmap(10, 200);
        // The full name is needed: a bare `metingen` finds the function without parameters around
        // this lambda.
        Json j = vz::schermmeting::metingen("uitwisselscherm", OPBOUW, ronde((map / "groot.xlsx").string(), (map / "breed.xlsx").string()), KEER);
        std::error_code ec;
        // With an error code a failed removal does not throw, so the samples are still returned.
        fs::remove_all(map, ec);
        return j;
    }();
    return uit;
}

// The first name is the list reported, the second the peer it is set against; the bare figures and
// the ones without a peer pass nullptr.
void BM_VoorbeeldNaHetAntwoord(benchmark::State& s) { meting(s, metingen(), "voorbeeld", "kaal"); }
void BM_TotaalMinLezen(benchmark::State& s) { meting(s, metingen(), "verschil", "kaal"); }
void BM_KaleVoorbeeldTabel(benchmark::State& s) { meting(s, metingen(), "kaal", nullptr); }
void BM_LezenAlleen(benchmark::State& s) { meting(s, metingen(), "lezen", nullptr); }
void BM_KiezenTotVoorbeeld(benchmark::State& s) { meting(s, metingen(), "totaal", nullptr); }
void BM_KoppelingWijzigen(benchmark::State& s) { meting(s, metingen(), "koppel", "kaalKoppel"); }
void BM_KaleKoppeltabel(benchmark::State& s) { meting(s, metingen(), "kaalKoppel", nullptr); }

}  // namespace

// Manual time, because the samples were taken in the page earlier; one iteration for each of the
// KEER samples.
BENCHMARK(BM_VoorbeeldNaHetAntwoord)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotaalMinLezen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleVoorbeeldTabel)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LezenAlleen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KiezenTotVoorbeeld)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
// Each round changes five links, so there are 3 * 5 = 15 samples. The factor has to follow the
// loop in `ronde`.
BENCHMARK(BM_KoppelingWijzigen)->UseManualTime()->Iterations(KEER * 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleKoppeltabel)->UseManualTime()->Iterations(KEER * 5)->Unit(benchmark::kMillisecond);
