// Speed of the projects tab in the real window, driven as the screen-test tool drives it: the
// list of 1 000 projects loaded and drawn (goal 1 s from the request to the painted list, and
// the list painted from the reply within half the time of its peer, a bare table of the same
// rows' texts written with one innerHTML); and moving the focus to a project with 2 000
// documents until its detail is painted (goal 300 ms, the detail's own 60 ms of rest
// included). The page answers `projecten` and `project_detail` itself with replies of the real
// shape, so only the screen is measured; a frame counts as painted after the second animation
// frame. Each benchmark reports the page's own samples as manual time; "verhouding" is ours /
// peer (medians).
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 4;

const std::string OPBOUW = R"(
const wacht = async (f, n = 1500) => { for (let i = 0; i < n && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && typeof Projecten !== 'undefined');
const STATUS = ['open', 'open', 'open', 'afgerond', 'geannuleerd'];
const SIGNAAL = ['ok', 'let', 'over'];
const lijstVan = n => {
  const rijen = [];
  for (let i = 0; i < n; ++i) {
    const budget = i % 6 ? 1000 + i : null, gef = 500 + (i * 37) % 2000;
    rijen.push({ ID: i + 1, Code: 'P' + (1000 + i), Naam: 'Project ' + i, KlantID: i % 9 ? 1 + (i % 200) : null, Klant: i % 9 ? 'Relatie ' + (i % 200) : '',
      Status: STATUS[i % 5], StatusText: '', StartDatum: 45292 + (i % 300), EindDatum: 45657, Start: '2024-01-01', Eind: '2024-12-31',
      BudgetBedrag: budget, BudgetUren: i % 4 ? 40 : null, BudgetKosten: null, Gefactureerd: gef, TeFactureren: 100, Uren: 12.5, Kosten: 200,
      Resultaat: gef - 200, Rest: budget === null ? null : budget - gef - 100, Pct: budget === null ? null : (gef + 100) / budget * 100,
      TijdPct: 60, Signaal: SIGNAAL[i % 3], Onderdelen: 1, Facturen: 3, Offertes: 1, Opmerkingen: i % 10 ? '' : 'Opmerking ' + i });
  }
  return JSON.stringify(rijen);
};
const DOCKOL = ['CardsHandle', 'CardType', 'CardStatus', 'StatusText', 'FullCardID', 'CardDatum', 'TotaalBedragExclBTW', 'TotaalBedragInclBTW',
  'Valuta', 'KlantID', 'Klant', 'InDeMaak', 'TeltMee'];
const meting = (budget, v) => ({ budget, verbruikt: v, rest: budget - v, pct: v / budget * 100, signaal: v > budget ? 'over' : 'ok', prognose: null, prognoseOver: false });
const detailVan = n => {
  const rows = [];
  for (let i = 0; i < n; ++i) rows.push([i + 1, i % 7 ? 0 : 1, i % 3, '', 'F2024-' + i, '2024-' + String(1 + (i % 12)).padStart(2, '0') + '-10', 100 + i, 121 + i, 'EUR', 1, 'Relatie 1', 0, 1]);
  const maanden = [];
  for (let m = 1; m <= 12; ++m) maanden.push({ maand: '2024-' + String(m).padStart(2, '0'), gefactureerd: 10000, kosten: 500, uren: 10, teFactureren: 0 });
  const re = { gefactureerd: 120000, teFactureren: 0, uren: 120, urenOpen: 0, aantal: 0, kosten: 6000 };
  const rij = { id: 1, naam: 'Hele project', realisatie: re, bedrag: meting(150000, 120000), uren: meting(200, 120), aantal: null, kosten: meting(8000, 6000), van: null, tot: null, signaal: 'ok' };
  return JSON.stringify({
    project: { id: 1, code: 'P1000', naam: 'Project 0', klantId: 1, klant: 'Relatie 1', locatieId: null, status: 'open', statusText: 'Lopend',
      startDatum: '2024-01-01', eindDatum: '2024-12-31', uurTarief: null, kmTarief: null, opmerkingen: '', aangemaaktOp: null, standaardVanKlant: false },
    onderdelen: [{ id: 1, naam: 'Hele project', soort: 'alles', productId: null, productgroepId: null, kostenplaatsId: null, beperking: null, eenheid: null,
      budgetBedrag: 150000, budgetUren: 200, budgetAantal: null, budgetKosten: 8000, van: null, tot: null, waarschuwingPct: 80, opmerking: '' }],
    monitor: { onderdelen: [rij], totaal: Object.assign({}, rij, { id: null, naam: 'Totaal' }), tijdPct: 60, resultaat: 114000 },
    maanden, documenten: { columns: DOCKOL, ms: 1, rows }, uitgaven: { columns: [], rows: [], ms: 0 }, uren: { columns: [], rows: [], ms: 0 }, vandaag: '2024-08-01' });
};
const lijst = lijstVan(1000), detail = detailVan(2000);
let antwoord = lijst;
)" + vz::schermmeting::pagina_meting("projecten") + R"(
window.api = (cmd, args) => (cmd === 'projecten' ? Promise.resolve().then(() => { const a = JSON.parse(lijst); window.antwoordOp = performance.now(); return a; })
  : cmd === 'project_detail' ? Promise.resolve().then(() => JSON.parse(window.detail)) : echt(cmd, args));
Object.assign(window, { lijst, detail, wacht });
localStorage.setItem('proj.filter', 'alle');
toonTab('projecten');
await wacht(() => Projecten.grid().rows.length === 1000);
document.querySelector('#projFilter [data-filter=alle]').click();
window.uit = { laden: [], lijst: [], kaal: [], detail: [] };
return true;
)";

const std::string RONDE = R"(
const uit = window.uit;
const g = Projecten.grid();
const t0 = performance.now();
await Projecten.laad(); await frame();
const klaar = performance.now();
uit.laden.push(klaar - t0);
uit.lijst.push(klaar - window.antwoordOp);
// The grid makes a cell's text when it first needs it: the peer's texts are the grid's own.
await kaalMeten(g.rows.map(r => g.columns.map(k => g._tekst(r, k))), '');
// The focus moves to another project: its detail with 2 000 documents.
const naar = g.view[(uit.detail.length + 1) % g.view.length].ID;
const d0 = performance.now();
g.setFocus(naar, true);
await wacht(() => document.querySelectorAll('#projDetail .pj-docs tbody tr').length === 2000 && !window.vzBezig(), 1500);
await frame();
uit.detail.push(performance.now() - d0);
return true;
)";

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen("projectenscherm", OPBOUW, RONDE, KEER);
    return uit;
}

void meting(benchmark::State& state, const char* soort, const char* peer) { vz::schermmeting::meting(state, metingen(), soort, peer); }

void BM_ProjectenLijstLadenEnTekenen(benchmark::State& s) { meting(s, "laden", nullptr); }
void BM_ProjectenLijstSchilderen(benchmark::State& s) { meting(s, "lijst", "kaal"); }
void BM_KaleTabelProjecten(benchmark::State& s) { meting(s, "kaal", nullptr); }
void BM_ProjectDetail2000Documenten(benchmark::State& s) { meting(s, "detail", nullptr); }

}  // namespace

BENCHMARK(BM_ProjectenLijstLadenEnTekenen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectenLijstSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleTabelProjecten)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectDetail2000Documenten)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
