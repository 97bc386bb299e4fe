// Speed of the dashboard tab in the real window, driven as the screen-test tool drives it: a
// year of 33 000 documents drawn after the `dashboard` answer (goal 500 ms), and "alle jaren"
// with 100 000 documents in the list (goal 1.5 s). The page answers `dashboard` itself with a
// reply of the real shape, so only the screen is measured; a frame is counted as painted after
// the second animation frame. The peer, in the same page: a bare table of six texts per row
// written with one innerHTML. Each benchmark reports the page's own samples as manual time;
// "verhouding" is ours / peer (medians).
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 4;

// The start, the answers and the tab each in a step of its own, and each part of a round too:
// each has the tool's minute to itself, which a machine busy with other work needs for
// 100 000 rows. A wait fails by name before that minute is out.
const std::string OPBOUW = R"(
await wachtOp(() => window.vzKlaar && typeof Dashboard !== 'undefined', 50000);
return true;
---
const KOLOMMEN = ['CardsHandle', 'MasterID', 'FullCardID', 'CardTypeText', 'IsCredit', 'StatusText', 'CardStatus', 'KlantID', 'Klant',
  'CardDatum', 'VervalDatum', 'KenmerkOpdrachtgever', 'TotaalBedragExclBTW', 'TotaalBedragInclBTW', 'TotaalBtwBedrag',
  'IsBedragReedsVoldaan', 'OpenstaandBedrag', 'DagenOud', 'UitvoerNaar', 'VerkoperNaam', 'Valuta', 'CardType', 'CompanyID',
  'CompanyName', 'IntervalText', 'PeppolMap', 'PeppolReden'];
const antwoordVan = n => {
  const rows = [];
  for (let i = 0; i < n; ++i) {
    const excl = 50 + (i % 977), dag = 45000 + (i % 1095);
    rows.push([i + 1, i + 1, 'F' + (2023 + (i % 3)) + '-' + i, 'Factuur', 0, 'Open', 0, 1 + (i % 500), 'Relatie ' + (i % 500),
      dag, dag + 30, 'Kenmerk ' + i, excl, excl * 1.21, excl * 0.21, i % 4 === 0 ? 1 : 0, i % 4 === 0 ? 0 : excl * 1.21, i % 400,
      'E-mail', '', 'EUR', 0, 1, 'Eigen BV', '', '', '']);
  }
  const maanden = Array.from({ length: 12 }, (_, m) => ({ maand: m + 1, omzet: 10000 + m * 500, vorigJaar: 9000 + m * 400 }));
  return JSON.stringify({ vandaag: '2025-06-15', van: '2025-01-01', tot: '2025-12-31', filter: 'alles', bedrijf: -1,
    omzet: { jaar: 1, vorigJaar: 1, vorigJaarTotNu: 1, maand: 1, vorigeMaand: 1, periode: 1, periodeAantal: n },
    werk: { openstaand: 1, openstaandAantal: 1, vervallen: 1, vervallenAantal: 1, ingepland: 0, ingeplandAantal: 0, planningen: 0, gemiddeldDagenOpen: 3 },
    uitgaven: null, herinneringen: 0, bank: null, peppol: null, peppolUit: { verstuurd: 0, mislukt: 0, bedrag: 0 }, mollie: null, concepten: null,
    grafiekjaar: 2025, maanden, debiteuren: [], tellers: { alles: n }, documenten: { columns: KOLOMMEN, rows },
    bedrijven: [{ id: 1, naam: 'Eigen BV' }], jaren: [2025, 2024, 2023] });
};
const jaar = antwoordVan(33000), alles = antwoordVan(100000);
let antwoord = jaar;
)" + vz::schermmeting::pagina_meting("dashboard") + R"(
window.kies = a => { window.antwoord = a; };
Object.assign(window, { jaar, alles });
// The page's `antwoord` is read by the stand-in at each call.
window.api = (cmd, args) => (cmd === 'dashboard' ? Promise.resolve().then(() => { const a = JSON.parse(window.antwoord); window.antwoordOp = performance.now(); return a; }) : echt(cmd, args));
window.teken = async (a, lijst) => {
  window.antwoord = a;
  await Dashboard.laad(); await frame(); lijst.push(performance.now() - window.antwoordOp);
};
window.teksten = a => JSON.parse(a).documenten.rows.map(r => [r[2], r[3], r[5], r[8], String(r[9]), String(r[13])]);
window.uit = { jaar: [], alles: [], kaal: [], kaalAlles: [], kaalToets: [] };
return true;
---
toonTab('dashboard');
await wachtOp(() => !document.getElementById('dashboard').classList.contains('laden'), 50000);
return true;
)";

const std::string RONDE = R"(
await teken(jaar, uit.jaar);
return true;
---
await teken(alles, uit.alles);
return true;
---
await kaalMeten(teksten(jaar), '');
return uit.kaal.length > 0;
---
await kaalMeten(teksten(alles), '');
uit.kaalAlles.push(uit.kaal.pop());
return true;
)";

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen("dashboardscherm", OPBOUW, RONDE, KEER);
    return uit;
}

void meting(benchmark::State& state, const char* soort, const char* peer) { vz::schermmeting::meting(state, metingen(), soort, peer); }

void BM_DashboardJaarSchilderen(benchmark::State& s) { meting(s, "jaar", "kaal"); }
void BM_KaleTabelJaar(benchmark::State& s) { meting(s, "kaal", nullptr); }
void BM_DashboardAlleJarenSchilderen(benchmark::State& s) { meting(s, "alles", "kaalAlles"); }
void BM_KaleTabelAlleJaren(benchmark::State& s) { meting(s, "kaalAlles", nullptr); }

}  // namespace

BENCHMARK(BM_DashboardJaarSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleTabelJaar)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashboardAlleJarenSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleTabelAlleJaren)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
