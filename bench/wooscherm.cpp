// Speed of the web-shop tab in the real window, driven as the screen-test tool drives it: the
// tab with 5 000 orders painted after the `woo_bestellingen` answer (goal 300 ms, and at most
// the bare table's time), one switch of the filter redrawn and painted, and one keystroke of
// the search (goal 50 ms; the search waits 60 ms after the last key first, so "zoektoets" is
// the time from the debounced search's start to the painted frame). The page answers
// `woo_bestellingen` itself with 5 000 rows of the real shape, and the settings and the detail
// with a shop and a small order, so only the screen is measured. The peer, in the same page: a
// bare table of the same seven texts per row written with one innerHTML, and the same search as
// a plain filter over the texts. Each benchmark reports the page's own samples as manual time;
// "verhouding" is ours / peer (medians). A painted frame is two animation frames away, so some
// 17 to 33 ms of each painted figure is the wait for the frame itself.
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 8;

const std::string OPBOUW = R"(
const wacht = async f => { for (let i = 0; i < 500 && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && typeof Woo !== 'undefined');
const kolommen = ['ID', 'Nummer', 'Datum', 'Status', 'Valuta', 'Totaal', 'TotaalBtw', 'BetaaldOp', 'Betaalwijze', 'Email', 'Naam', 'Plaats',
  'Land', 'KlantID', 'Klant', 'CardsHandle', 'Factuur', 'FactuurTotaal', 'Afgehandeld', 'Stand', 'LetOp', 'Regels'];
const standen = ['nieuw', 'wacht', 'gefactureerd', 'afgehandeld'];
const rows = [];
for (let i = 0; i < 5000; ++i) {
  const dag = new Date(Date.UTC(2024, 0, 1) + (i % 400) * 86400000).toISOString().slice(0, 10) + ' 10:' + String(i % 60).padStart(2, '0') + ':00';
  const stand = standen[i % 4], gef = stand === 'gefactureerd';
  rows.push([i + 1, String(10000 + i), dag, i % 4 === 1 ? 'on-hold' : 'processing', 'EUR', 10 + (i % 977), 2.1, dag, 'iDEAL',
    'klant' + i + '@voorbeeld.nl', 'Klant ' + i, 'Plaats ' + (i % 300), 'NL', gef ? i : null, gef ? 'Relatie ' + (i % 500) : '',
    gef ? i : null, gef ? 'F2024-' + i : '', gef ? 12.1 : null, stand === 'afgehandeld' ? 1 : 0, stand, 0, 1 + i % 3]);
}
const antwoord = JSON.stringify({rijen: {columns: kolommen, rows}, laatstOpgehaald: '2024-06-01 10:00:00', tellers: {}});
const echt0 = window.api;
window.api = (cmd, args) => {
  if (cmd === 'woo_instellingen') return Promise.resolve({ingesteld: true, bedrijven: [{bedrijf: 1, naam: 'Bakkerij',
    winkel: {url: 'https://winkel.example', heeftSleutels: true, winkelNaam: 'Winkel'}}]});
  if (cmd === 'woo_bestelling') return Promise.resolve({kop: {Nummer: '1', Status: 'processing', Valuta: 'EUR', Datum: '2024-01-01 10:00:00', Totaal: 12.1},
    regels: [], totaalExcl: 10, totaalBtw: 2.1, klant: null, klantenAanmaken: true, factuur: null, teFactureren: true});
  return echt0(cmd, args);
};
)" + vz::schermmeting::pagina_meting("woo_bestellingen") + R"(
localStorage.setItem('woo.filter', 'alle');
toonTab('woo');
await Woo.laad();
const uit = window.uit = {tab: [], kaal: [], filter: [], toets: [], kaalToets: []};
return true;
)";

const std::string RONDE = R"(
const zoek = document.getElementById('wooZoek');
const woord = 'klant 4';
{
  zoek.value = ''; zoek.dispatchEvent(new Event('input'));
  await new Promise(r => setTimeout(r, 100));
  document.getElementById('wooFilter-alle').click();
  await Woo.laad(); await frame(); uit.tab.push(performance.now() - meetOp());
  for (const f of ['nieuw', 'wacht', 'gefactureerd', 'alle']) {
    const t0 = performance.now(); document.getElementById('wooFilter-' + f).click(); await frame(); uit.filter.push(performance.now() - t0);
  }
  for (let i = 1; i <= woord.length; ++i) {
    zoek.value = woord.slice(0, i);
    const t0 = performance.now(); zoek.dispatchEvent(new Event('input'));
    // The debounced search (a timer of the shell's, counted by vzBezig until it has run) starts
    // 60 ms after the key; measured from there.
    while (window.vzBezig() > 0 && performance.now() - t0 < 2000) await new Promise(r => setTimeout(r, 0));
    await frame();
    uit.toets.push(Math.max(0, performance.now() - t0 - 60));
  }
  const a = JSON.parse(antwoord);
  const teksten = a.rijen.rows.map(r => [r[1], r[2].slice(0, 10), r[10], r[11], r[3], String(r[5]), r[16]]);
  await kaalMeten(teksten, woord);
}
return true;
)";

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen("wooscherm", OPBOUW, RONDE, KEER);
    return uit;
}

void meting(benchmark::State& state, const char* soort, const char* peer) { vz::schermmeting::meting(state, metingen(), soort, peer); }

void BM_WooTabSchilderen(benchmark::State& s) { meting(s, "tab", "kaal"); }
void BM_KaleTabelSchilderen(benchmark::State& s) { meting(s, "kaal", nullptr); }
void BM_WooFilterWisselen(benchmark::State& s) { meting(s, "filter", nullptr); }
void BM_WooZoektoets(benchmark::State& s) { meting(s, "toets", "kaalToets"); }
void BM_KaleZoektoets(benchmark::State& s) { meting(s, "kaalToets", nullptr); }

}  // namespace

BENCHMARK(BM_WooTabSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleTabelSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WooFilterWisselen)->UseManualTime()->Iterations(KEER * 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WooZoektoets)->UseManualTime()->Iterations(KEER * 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleZoektoets)->UseManualTime()->Iterations(KEER * 7)->Unit(benchmark::kMillisecond);
