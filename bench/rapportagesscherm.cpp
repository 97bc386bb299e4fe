// Speed of the reports tab in the real window, driven as the screen-test tool drives it: the
// VAT return with the option on and lists of 10 000 rows (5 000 invoices and 5 000 expenses) drawn after
// the `rapport_btw` answer (goal 1 s, within 1.5× of the peer), and the PDF of a VAT return of
// about 100 pages (goal 10 s, within 1.2× of `agenda_pdf` of the same sheet's page made
// beforehand from the drawn sheet and its style).
// The page answers `rapport_btw` itself with a reply of the real shape, so only the screen is
// measured; a frame counts as painted after the second animation frame. The peer of the
// drawing, in the same page: a bare table of the rows' texts written with one innerHTML.
// Each benchmark reports the page's own samples as manual time; "verhouding" is ours / peer.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 3;

const std::string OPBOUW = R"(
const wacht = async f => { for (let i = 0; i < 500 && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && typeof Rapportages !== 'undefined');
localStorage.setItem('rap.rapport', 'btw');
localStorage.setItem('rap.facturen', '1');
const antwoordVan = n => {
  const documenten = [], uitgaven = [];
  for (let i = 0; i < n; ++i) {
    const excl = 50 + (i % 977);
    documenten.push({ cardsHandle: i + 1, nummer: 'F2025-' + i, datum: '2025-0' + (1 + (i % 3)) + '-1' + (i % 9), klant: 'Relatie ' + (i % 500), land: 'NL',
      credit: i % 50 === 0, rubrieken: ['1a'], excl, btw: excl * 0.21, incl: excl * 1.21, afwijkend: false });
    uitgaven.push({ id: i + 1, datum: '2025-0' + (1 + (i % 3)) + '-2' + (i % 8), titel: 'Inkoop ' + i, relatie: 'Leverancier ' + (i % 300), land: 'NL',
      rubrieken: ['5b'], excl, btw: excl * 0.21, voorbelasting: excl * 0.21 });
  }
  const som = (l, k) => l.reduce((s, x) => s + x[k], 0);
  return JSON.stringify({ van: '2025-01-01', tot: '2025-03-31', bedrijf: { id: 1, naam: 'Eigen BV', btwnr: 'NL100000009B01', vrijgesteld: false },
    bedrijven: [{ id: 1, naam: 'Eigen BV' }], jaren: [2025, 2024], aangemaakt: '2025-04-02 10:00:00', indeling: 'NL',
    rubrieken: { '1a': { documenten: n, excl: som(documenten, 'excl'), btw: som(documenten, 'btw'), incl: som(documenten, 'incl') } }, roosters: {},
    tarieven: [{ code: 1, pct: 21, rubriek: '1a', documenten: n, excl: som(documenten, 'excl'), btw: som(documenten, 'btw'), incl: som(documenten, 'incl') }],
    totaal: { documenten: n, credit: 0, excl: som(documenten, 'excl'), btw: som(documenten, 'btw'), incl: som(documenten, 'incl'),
      vastExcl: som(documenten, 'excl'), vastIncl: som(documenten, 'incl') },
    nietMee: { ingepland: 0, concept: 0, inDeMaak: 0 }, verschillen: [], documenten,
    uitgaven: { rubrieken: { '5b': { documenten: n, excl: som(uitgaven, 'excl'), btw: som(uitgaven, 'btw'), incl: 0 } },
      totaal: { documenten: n, excl: som(uitgaven, 'excl'), btw: som(uitgaven, 'btw'), incl: 0, voorbelasting: som(uitgaven, 'voorbelasting') },
      verlegdPct: 21, documenten: uitgaven } });
};
const groot = antwoordVan(5000), honderd = antwoordVan(2100);
let antwoord = groot;
)" + pagina_meting("rapport_btw") + R"(
window.api = (cmd, args) => (cmd === 'rapport_btw' ? Promise.resolve().then(() => { const a = JSON.parse(window.antwoord); window.antwoordOp = performance.now(); return a; }) : echt(cmd, args));
Object.assign(window, { groot, honderd });
toonTab('rapportages');
await wacht(() => !document.getElementById('rapportages').classList.contains('laden') && document.querySelector('#rapportages .rap-blad h1'));
window.uit = { blad: [], kaal: [], pdf: [], agendaPdf: [], paginas: 0 };
return true;
)";

const std::string RONDE = R"(
const knop = document.querySelector('#rapportages .rap-pdf');
window.antwoord = groot;
await Rapportages.laad(); await frame(); uit.blad.push(performance.now() - window.antwoordOp);
const d = JSON.parse(groot);
await kaalMeten(d.documenten.map(x => [x.datum, x.nummer, x.klant, x.land, '1a', String(x.excl), String(x.btw), String(x.incl)])
  .concat(d.uitgaven.documenten.map(x => [x.datum, x.titel, x.relatie, x.land, '5b', String(x.excl), String(x.btw), String(x.voorbelasting)])), '');
// The PDF of about a hundred pages: from the click until the buttons are back, against
// agenda_pdf of the same page.
window.antwoord = honderd;
await Rapportages.laad(); await frame();
let t0 = performance.now();
knop.click();
await wachtOp(() => !knop.disabled, 60000);
uit.pdf.push(performance.now() - t0);
// The same page made beforehand (the bridge cannot be watched): the drawn sheet, its style
// and the A4 page rule.
const stijl = [...document.querySelectorAll('head style')].map(e => e.textContent).find(x => x.includes('.rap-blad'));
const pagina = '<!doctype html><html lang="nl"><head><meta charset="utf-8"><style>' + stijl + '@page { size: A4 portrait; margin: 14mm; } body { margin: 0; }</style></head><body><div class="rap-blad">' +
  document.querySelector('#rapportages .rap-blad').innerHTML + '</div></body></html>';
t0 = performance.now();
const pad = await window.veldorix.invoke('agenda_pdf', { html: pagina, naam: 'Vooraf.pdf', liggend: false, opslaan: false, taal: 'nl' });
uit.agendaPdf.push(performance.now() - t0);
uit.pad = pad;
return true;
)";

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen_zonder_opener("rapportagesscherm", OPBOUW, RONDE, KEER);
    return uit;
}

void meting(benchmark::State& state, const char* soort, const char* peer) { vz::schermmeting::meting(state, metingen(), soort, peer); }

void BM_BtwAangifte10000RegelsTekenen(benchmark::State& s) { meting(s, "blad", "kaal"); }
void BM_KaleTabel10000Regels(benchmark::State& s) { meting(s, "kaal", nullptr); }
void BM_BtwAangiftePdf(benchmark::State& s) { meting(s, "pdf", "agendaPdf"); }
void BM_AgendaPdfZelfdePagina(benchmark::State& s) { meting(s, "agendaPdf", nullptr); }

}  // namespace

BENCHMARK(BM_BtwAangifte10000RegelsTekenen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleTabel10000Regels)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BtwAangiftePdf)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgendaPdfZelfdePagina)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
