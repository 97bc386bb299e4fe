// Speed of the Labels screen's customer search in the real window, driven as the screen-test
// tool drives it: 100 000 customers loaded in the customers list, a word typed letter by letter
// into the screen's search (goal: under 30 ms a keystroke, the list of at most 300 rows drawn and
// laid out). The peer, in the same page over the same 100 000 objects: a bare `filter` on the
// five fields the search matches. The label preview is answered by the page itself, so only the
// search is measured. Each benchmark reports the page's own samples as manual time;
// "verhouding" is ours / peer (medians).
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 5;

const std::string OPBOUW = R"(
const wacht = async f => { for (let i = 0; i < 500 && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && typeof Etiketten !== 'undefined' && window.klantGrid);
const PLAATSEN = ['Amsterdam', 'Rotterdam', 'Den Haag', 'Utrecht', 'Eindhoven', 'Groningen', 'Tilburg', 'Almere', 'Breda', 'Nijmegen'];
const rijen = [];
for (let i = 0; i < 100000; ++i) {
  rijen.push({ KlantID: i + 1, Bedrijfsnaam: i % 3 ? 'Relatie ' + i + ' BV' : '', VolledigeNaam: 'Persoon ' + (i * 7 % 100000),
    Woonplaats: PLAATSEN[i % PLAATSEN.length], Postcode: String(1000 + i % 9000) + ' AB' });
}
klantGrid.rows = rijen;
klantGrid.view = rijen;
const echt = window.api;
window.api = (cmd, args) => (cmd === 'etiket_html'
  ? Promise.resolve({ html: '<!doctype html><html><body></body></html>', etiketten: 0, vellen: 0, laatste: null, papier: { breedte: 210, hoogte: 297 }, zonderAdres: [] })
  : echt(cmd, args));
const uit = window.uit = { zoeken: [], kaal: [] };
Object.assign(window, { rijen, wacht });
return true;
)";

const std::string RONDE = R"(
Etiketten.open({ soort: 'adres', klantIds: [] });
await wacht(() => document.getElementById('etZoekKlant'));
const veld = document.getElementById('etZoekKlant');
const lijst = document.getElementById('etKlantLijst');
const woord = 'relatie 4';
for (let i = 1; i <= woord.length; ++i) {
  const t0 = performance.now();
  veld.value = woord.slice(0, i);
  veld.dispatchEvent(new Event('input', { bubbles: true }));
  void lijst.offsetHeight;
  uit.zoeken.push(performance.now() - t0);
}
for (let i = 1; i <= woord.length; ++i) {
  const z = woord.slice(0, i);
  const t0 = performance.now();
  const gevonden = rijen.filter(r => String(r.KlantID).includes(z) || String(r.Bedrijfsnaam ?? '').toLowerCase().includes(z) ||
    String(r.VolledigeNaam ?? '').toLowerCase().includes(z) || String(r.Woonplaats ?? '').toLowerCase().includes(z) ||
    String(r.Postcode ?? '').toLowerCase().includes(z));
  uit.kaal.push(performance.now() - t0);
  window.gevonden = gevonden.length;
}
Etiketten.sluiten();
await wacht(() => !Etiketten.isOpen());
return true;
)";

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen("etiketscherm", OPBOUW, RONDE, KEER);
    return uit;
}

void BM_EtikettenKlantZoekenToets(benchmark::State& s) { meting(s, metingen(), "zoeken", "kaal"); }
void BM_KaleFilterToets(benchmark::State& s) { meting(s, metingen(), "kaal", nullptr); }

}  // namespace

BENCHMARK(BM_EtikettenKlantZoekenToets)->UseManualTime()->Iterations(KEER * 9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleFilterToets)->UseManualTime()->Iterations(KEER * 9)->Unit(benchmark::kMillisecond);
