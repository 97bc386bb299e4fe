// Speed of the sales screens in the real window, driven as the screen-test tool drives it: the
// document window opened in edit mode on an invoice of 2 000 lines, from the request until the
// lines are painted ("editor") and until the recalculated totals are painted as well
// ("editorTotalen"); and the quotes tab with 20 000 rows, from the handed-over `offertes`
// answer until the grid is painted ("offertes"). The page answers `offertes` itself with rows
// of the real shape, so only the screen is measured. The peer, in the same page: a bare table
// of the quotes' texts written with one innerHTML. A painted frame is two animation frames
// away, so some 17 to 33 ms of each figure is the wait for the frame itself.
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 6;

const std::string OPBOUW = R"(
const wacht = async (f, ms = 60000) => { const t0 = performance.now(); while (!f()) { if (performance.now() - t0 > ms) throw new Error('wacht: ' + f); await new Promise(r => setTimeout(r, 1)); } };
await wacht(() => window.vzKlaar && window.Factuur && window.Offertes);
const k = await api('klant_save', { klant: { Bedrijfsnaam: 'Rivolo BV', IsBedrijf: 1 } });
const n = await api('factuur_nieuw', { klantId: k.klantId, soort: 0 });
const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
const regels = [];
for (let i = 1; i <= 2000; i++) regels.push({ tekst: false, herrekenen: true, omschrijving: 'Werkzaamheden regel ' + i, hoeveelheid: i % 4 + 1, prijs: 12.5 + i, pct: i % 3 ? 21 : 9, korting: i % 5 });
await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: { datum: '2026-03-02', regelsIncl: false }, regels });
await api('factuur_sluit', { cardsHandle: n.cardsHandle });
const o = await api('factuur_nieuw', { klantId: k.klantId, soort: 1 });
const od = await api('factuur', { cardsHandle: o.cardsHandle, bewerken: true });
await api('factuur_opslaan', { cardsHandle: o.cardsHandle, versie: od.versie, kop: { datum: '2026-03-02', regelsIncl: false }, regels: regels.slice(0, 3) });
await api('factuur_sluit', { cardsHandle: o.cardsHandle });
// 20 000 quotes of the real answer's shape, each with its own number, customer and amount.
const echtLijst = await api('offertes', {});
const kol = echtLijst.columns, voorbeeld = echtLijst.rows[0];
const at = c => kol.indexOf(c);
const rows = [];
for (let i = 0; i < 20000; ++i) {
  const r = voorbeeld.slice();
  if (at('CardsHandle') >= 0) r[at('CardsHandle')] = 100000 + i;
  if (at('FullCardID') >= 0) r[at('FullCardID')] = 'O2026-' + String(i + 1).padStart(5, '0');
  if (at('Klant') >= 0) r[at('Klant')] = 'Relatie ' + (i % 700) + ' B.V.';
  if (at('CardStatus') >= 0) r[at('CardStatus')] = [2, 6, 7, 2, 3][i % 5];
  if (at('CardDatum') >= 0) r[at('CardDatum')] = 45000 + i % 700;
  if (at('TotaalBedragInclBTW') >= 0) r[at('TotaalBedragInclBTW')] = 100 + i * 1.21;
  if (at('TotaalBedragExclBTW') >= 0) r[at('TotaalBedragExclBTW')] = 100 + i;
  rows.push(r);
}
const antwoord = JSON.stringify({ columns: kol, rows });
)" + pagina_meting("offertes") + R"(
toonTab('offertes');
await wacht(() => document.querySelector('#offertes .grid tbody tr[data-i]'));
Object.assign(window, { wacht, handle: n.cardsHandle, uit: { editor: [], editorTotalen: [], offertes: [], kaal: [], kaalToets: [] } });
return rows.length;
)";

const std::string RONDE = R"(
{
  // The editor: from the request to the painted lines, then to the painted totals.
  const st = Factuur._staat;
  const t0 = performance.now();
  Factuur.actie({ CardsHandle: handle, FullCardID: '' }, 'bewerk');
  await wacht(() => st.ed && document.querySelectorAll('#factDlg .fd-regels tbody tr[data-i]').length === 2000);
  await frame(); uit.editor.push(performance.now() - t0);
  await wacht(() => st.ed && st.ed.antwoord);
  await frame(); uit.editorTotalen.push(performance.now() - t0);
  Factuur.sluit();
  await api('factuur_sluit', { cardsHandle: handle });
  await wacht(() => !Factuur.isOpen());
}
{
  // The quotes tab: from the handed-over answer to the painted grid.
  const tbody = document.querySelector('#offertes .grid tbody');
  tbody.textContent = '';
  const vorig = meetOp();
  Offertes.laad();
  await wacht(() => meetOp() !== vorig && tbody.querySelector('tr[data-i]'));
  const t1 = meetOp();
  await frame(); uit.offertes.push(performance.now() - t1);
  const lijst = Offertes.rijen();
  await kaalMeten(lijst.map(r => [r.FullCardID, r.StatusText, r.Klant, fmtDate(r.CardDatum), String(r.TotaalBedragInclBTW)]));
}
return true;
)";

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen("verkoopscherm", OPBOUW, RONDE, KEER);
    return uit;
}

void BM_Editor2000Regels(benchmark::State& s) { meting(s, metingen(), "editor", nullptr); }
void BM_Editor2000RegelsTotalen(benchmark::State& s) { meting(s, metingen(), "editorTotalen", nullptr); }
void BM_Offertes20000(benchmark::State& s) { meting(s, metingen(), "offertes", "kaal"); }
void BM_KaleTabel20000(benchmark::State& s) { meting(s, metingen(), "kaal", nullptr); }

}  // namespace

BENCHMARK(BM_Editor2000Regels)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Editor2000RegelsTotalen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Offertes20000)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleTabel20000)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
