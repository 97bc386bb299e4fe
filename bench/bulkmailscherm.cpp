// Speed of the bulk-mail window's recipients in the real window, driven as the screen-test tool
// drives it: 100 000 candidate rows, and one filter change (a letter typed into the search
// field, a source chosen) redraws the recipients and the counts per reason (goal 150 ms, and no
// request to the back end). The page answers `bulkmail_kandidaten` itself with rows of the real
// shape, so only the screen is measured; a frame counts as painted after the second animation
// frame. The peer, in the same page: a bare table of the rows' texts, filtered per typed letter
// and written with one innerHTML. Each benchmark reports the page's own samples as manual
// time; "verhouding" is ours / peer (medians); "vragen" the requests made during the rounds.
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 3;
constexpr const char* WOORD = "contact 99";

const std::string OPBOUW = R"(
const wacht = async f => { for (let i = 0; i < 500 && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && typeof Bulkmail !== 'undefined');
const rijen = [];
for (let i = 0; i < 100000; ++i) {
  const k = 1 + Math.floor(i / 2), contact = i % 2 === 1;
  rijen.push({ sleutel: contact ? 'c:' + i : 'k:' + k + ':klant' + k + '@voorbeeld.nl', soort: contact ? 'contact' : 'klant', klantId: k,
    contactId: contact ? i : null, klant: 'Klant ' + k, persoon: contact ? 'Contact ' + i : 'Klant ' + k, functie: contact ? 'Inkoop' : '',
    email: i % 97 === 0 ? '' : (contact ? 'contact' + i : 'klant' + k) + '@voorbeeld.nl', standaard: true, ongeldig: i % 211 === 0,
    afgemeld: i % 101 === 0 ? { op: '2026-01-01 10:00:00', reden: '' } : null, bedrijf: k % 3 === 0, actief: k % 10 !== 0, zicht: k % 7 === 0 ? 2 : 0,
    taal: 1 + (k % 3), plaats: ['Utrecht', 'Gent', 'Aken', 'Zwolle'][k % 4], landId: 1 + (k % 3), land: '', openstaand: k % 5 === 0 ? 120.5 : 0,
    vervallen: k % 15 === 0, laatsteFactuur: k % 2 ? '2026-03-01' : null });
}
let antwoord = JSON.stringify({ rijen });
)" + vz::schermmeting::pagina_meting("bulkmail_kandidaten") + R"(
const binnen = window.api;
window.vragen = 0;
window.api = (cmd, args) => { window.vragen++; return binnen(cmd, args); };
Bulkmail.open();
await wacht(() => Bulkmail._staat().mail && document.querySelector('.bm-filter [data-f="zoek"]'));
await wacht(() => window.vzBezig() === 0);
window.vragen = 0;
window.uit = { toets: [], bron: [], kaal: [], kaalToets: [], vragen: [] };
window.teksten = rijen.map(r => [r.klant, r.persoon, r.email, r.plaats, r.functie]);
return Bulkmail._staat().kandidaten;
)";

// Our round, then the peer's in steps of its own: its full table and each typed letter take
// seconds on 100 000 rows, together more than the tool allows one step.
const std::string RONDE = [] {
    std::string r = std::string(R"(
const WOORD = ')") + WOORD + R"(';
const zoek = document.querySelector('.bm-filter [data-f="zoek"]');
const bron = document.querySelector('.bm-filter [data-f="bron"]');
const voor = window.vragen;
for (let i = 1; i <= WOORD.length; ++i) {
  const t0 = performance.now();
  zoek.value = WOORD.slice(0, i); zoek.dispatchEvent(new Event('input', { bubbles: true }));
  await frame(); uit.toets.push(performance.now() - t0);
}
zoek.value = ''; zoek.dispatchEvent(new Event('input', { bubbles: true }));
for (const b of ['beide', 'klanten']) {
  const t0 = performance.now();
  bron.value = b; bron.dispatchEvent(new Event('change', { bubbles: true }));
  await frame(); uit.bron.push(performance.now() - t0);
}
uit.vragen.push(window.vragen - voor);
return true;
---
await kaalBegin(teksten);
return true;
)";
    const std::string woord = WOORD;
    for (size_t i = 1; i <= woord.size(); ++i)
        r += "---\nawait kaalLetter(teksten, '" + woord + "', " + std::to_string(i) + ");\n" +
             (i == woord.size() ? "kaalEinde();\n" : "") + "return true;\n";
    return r;
}();

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen("bulkmailscherm", OPBOUW, RONDE, KEER);
    return uit;
}

void meting(benchmark::State& state, const char* soort, const char* peer) {
    vz::schermmeting::meting(state, metingen(), soort, peer);
    double vragen = 0;
    if (metingen().contains("vragen"))
        for (const auto& v : metingen()["vragen"]) vragen += v.get<double>();
    state.counters["vragen"] = vragen;
}

void BM_BulkmailFilterLetter(benchmark::State& s) { meting(s, "toets", "kaalToets"); }
void BM_BulkmailBronKiezen(benchmark::State& s) { meting(s, "bron", "kaalToets"); }
void BM_KaleTabelLetter(benchmark::State& s) { meting(s, "kaalToets", nullptr); }

}  // namespace

BENCHMARK(BM_BulkmailFilterLetter)->UseManualTime()->Iterations(KEER * 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkmailBronKiezen)->UseManualTime()->Iterations(KEER * 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleTabelLetter)->UseManualTime()->Iterations(KEER * 10)->Unit(benchmark::kMillisecond);
