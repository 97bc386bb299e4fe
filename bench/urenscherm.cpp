// Speed of the hours tab in the real window, driven as the screen-test tool drives it: a year
// of 20 000 hours entries loaded and drawn (goal 1 s from the request to the painted list, and
// the list painted from the reply within half the time of its peer, a bare table of the same
// rows' texts written with one innerHTML); and the PDF overview of 2 000 entries (goal 5 s, at
// most 1.2x its peer, `agenda_pdf` of the same HTML made beforehand). The page answers
// `uren_lijst` itself with a reply of the real shape, so only the screen is measured; a frame
// counts as painted after the second animation frame. A stand-in PDF program on PATH opens
// nothing. Each benchmark reports the page's own samples as manual time; "verhouding" is
// ours / peer (medians).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 4;

const std::string OPBOUW = R"(
const wacht = async (f, n = 1500) => { for (let i = 0; i < n && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && typeof Uren !== 'undefined');
const KOLOMMEN = ['ID', 'Datum', 'Dag', 'WeekW', 'Begin', 'Eind', 'Minuten', 'Uren', 'KlantID', 'Klant', 'LocatieID', 'Locatie',
  'ProjectID', 'Project', 'MedewerkerID', 'Medewerker', 'Omschrijving', 'Tarief', 'Bedrag', 'IsDeclarabel', 'IsGefactureerd',
  'CardsHandle', 'Factuur', 'Stand'];
const RIT = ['ID', 'Datum', 'Dag', 'KlantID', 'Klant', 'LocatieID', 'ProjectID', 'Project', 'MedewerkerID', 'Medewerker', 'Omschrijving',
  'VanAdres', 'NaarAdres', 'BeginStand', 'EindStand', 'Kilometers', 'IsRetour', 'IsZakelijk', 'PriveKilometers', 'ZakelijkeKm', 'Kenteken',
  'KmTarief', 'Bedrag', 'IsDeclarabel', 'IsGefactureerd', 'CardsHandle', 'Factuur', 'Stand'];
const p2 = n => (n < 10 ? '0' : '') + n;
const antwoordVan = n => {
  const rows = [];
  for (let i = 0; i < n; ++i) {
    const dag = 45658 + (i % 365), d = new Date(Date.UTC(1899, 11, 30) + dag * 86400000);
    const iso = d.getUTCFullYear() + '-' + p2(d.getUTCMonth() + 1) + '-' + p2(d.getUTCDate());
    const min = 30 + (i % 8) * 15, stand = i % 5 === 0 ? 1 : i % 7 === 0 ? 2 : 0;
    rows.push([i + 1, dag, iso, 1, i % 3 ? '' : '09:00', i % 3 ? '' : '12:00', min, min / 60, 1 + (i % 200), 'Relatie ' + (i % 200),
      null, '', i % 4 ? null : 1 + (i % 50), i % 4 ? '' : 'Project ' + (i % 50), 1 + (i % 20), 'Medewerker ' + (i % 20),
      'Werkzaamheden ' + i, 60, min, stand === 2 ? 0 : 1, stand === 1 ? 1 : 0, stand === 1 ? 1 : null, stand === 1 ? 'F2025-' + i : '', stand]);
  }
  return JSON.stringify({ uren: { columns: KOLOMMEN, ms: 1, rows }, ritten: { columns: RIT, ms: 1, rows: [] },
    open: { columns: ['KlantID', 'Klant', 'Minuten', 'Km', 'Bedrag', 'Vanaf'], rows: [[1, 'Relatie 1', 600, 0, 600, '2025-01-01']] } });
};
const jaar = antwoordVan(20000), pdfRijen = antwoordVan(2000);
let antwoord = jaar;
)" + vz::schermmeting::pagina_meting("uren_lijst") + R"(
window.api = (cmd, args) => (cmd === 'uren_lijst' ? Promise.resolve().then(() => { const a = JSON.parse(window.antwoord); window.antwoordOp = performance.now(); return a; }) : echt(cmd, args));
Object.assign(window, { jaar, pdfRijen, wacht });
toonTab('uren');
await wacht(() => Uren.grid().rows.length === 20000);
const per = document.querySelector('#uren .ur-per');
per.value = 'jaar';
per.dispatchEvent(new Event('change'));
await wacht(() => !document.getElementById('uren').classList.contains('ur-laden'));
window.uit = { laden: [], lijst: [], kaal: [], pdf: [], pdfKaal: [] };
return true;
)";

const std::string RONDE = R"(
const uit = window.uit;
window.antwoord = jaar;
const t0 = performance.now();
await Uren.laad(); await frame();
const klaar = performance.now();
uit.laden.push(klaar - t0);
uit.lijst.push(klaar - window.antwoordOp);
// The grid makes a cell's text when it first needs it: the peer's texts are the grid's own.
const ug = Uren.grid(), kol = f => ug.columns.find(k => k.field === f);
await kaalMeten(ug.rows.map(r => [ug._tekst(r, kol('Datum')), r.Weekdag, r.Duur, r.Klant, r.Omschrijving, ug._tekst(r, kol('Bedrag')), r.StatusText]), '');
// The PDF overview of 2 000 rows, against agenda_pdf of the same HTML made beforehand.
window.antwoord = pdfRijen;
await Uren.laad(); await frame();
const knop = document.querySelector('#uren .ur-pdf');
const p0 = performance.now();
knop.click();
await wacht(() => !knop.disabled);
uit.pdf.push(performance.now() - p0);
const h = Uren.pdfHtml();
const k0 = performance.now();
try { await invoke('agenda_pdf', { html: h.html, naam: 'kaal.pdf', liggend: false, opslaan: false, taal: 'nl' }); } catch (e) { /* measured all the same */ }
uit.pdfKaal.push(performance.now() - k0);
return true;
)";

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen_zonder_opener("urenscherm", OPBOUW, RONDE, KEER);
    return uit;
}

void meting(benchmark::State& state, const char* soort, const char* peer) { vz::schermmeting::meting(state, metingen(), soort, peer); }

void BM_UrenJaarLadenEnTekenen(benchmark::State& s) { meting(s, "laden", nullptr); }
void BM_UrenJaarLijstSchilderen(benchmark::State& s) { meting(s, "lijst", "kaal"); }
void BM_KaleTabelJaar(benchmark::State& s) { meting(s, "kaal", nullptr); }
void BM_UrenPdfOverzicht2000(benchmark::State& s) { meting(s, "pdf", "pdfKaal"); }
void BM_AgendaPdfZelfdeHtml(benchmark::State& s) { meting(s, "pdfKaal", nullptr); }

}  // namespace

BENCHMARK(BM_UrenJaarLadenEnTekenen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UrenJaarLijstSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleTabelJaar)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UrenPdfOverzicht2000)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgendaPdfZelfdeHtml)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
