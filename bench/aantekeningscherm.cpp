// Speed of the notes window in the real window: the time line of a customer with 2 000 notes
// drawn after the `aantekeningen` answer (goal 300 ms, and at most the bare table's time), and
// one keystroke of its search filtered and shown (goal 100 ms). The page answers
// `aantekeningen` itself with notes of the real shape, so only the screen is measured; a frame
// counts as painted after the second animation frame. The peer, in the same page: a bare table
// of the same texts per note written with one innerHTML, and the same search as a plain filter.
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 8;

const std::string OPBOUW = R"(
const wacht = async f => { for (let i = 0; i < 500 && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && window.Aantekeningen);
const notities = [];
for (let i = 0; i < 2000; ++i) {
  const d = new Date(Date.UTC(2026, 11, 17, 12) - i * 3600000).toISOString();
  const kaal = 'Gesprek ' + i + ' over de offerte en de planning; koffie gedronken met relatie ' + (i % 300) + '.';
  notities.push({id: 2000 - i, klantId: 7, klant: 'Bakkerij Zoet', moment: d.slice(0, 10) + ' ' + d.slice(11, 16), kaal,
    soort: ['Gesprek', 'Telefoon', 'Sessie'][i % 3], titel: 'Afspraak ' + i, tekst: '<b>Gesprek ' + i + '</b> ' + kaal.slice(11),
    vastgezet: i % 250 === 0, uitVeldorix: false, aangemaakt: '2026-01-01 10:00:00', aangemaaktDoor: 'Anna',
    gewijzigd: '2026-01-01 10:00:00', gewijzigdDoor: 'Anna', bijlagen: [], verwijderd: null, verwijderdDoor: ''});
}
const antwoord = JSON.stringify({klant: {id: 7, naam: 'Bakkerij Zoet'}, aantekeningen: notities, meer: false, totaal: 2000, soorten: ['Gesprek', 'Telefoon', 'Sessie']});
)" + vz::schermmeting::pagina_meting("aantekeningen") + R"(
const uit = window.uit = {venster: [], kaal: [], toets: [], kaalToets: []};
return true;
)";

const std::string RONDE = R"(
const woord = 'relatie 4';
{
  Aantekeningen.open(7);
  await new Promise(r => { const kijk = () => (document.querySelector('.ant-lijst li[data-id]') ? r() : setTimeout(kijk, 1)); kijk(); });
  await frame(); uit.venster.push(performance.now() - meetOp());
  const zoek = document.querySelector('.ant-zoek');
  for (let i = 1; i <= woord.length; ++i) {
    const t0 = performance.now(); zoek.value = woord.slice(0, i); zoek.dispatchEvent(new Event('input'));
    await frame(); uit.toets.push(performance.now() - t0);
  }
  await Aantekeningen.sluiten();
  const a = JSON.parse(antwoord);
  const teksten = a.aantekeningen.map(r => [r.moment, r.soort, r.titel, r.kaal]);
  await kaalMeten(teksten, woord);
}
return true;
)";

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen("aantekeningscherm", OPBOUW, RONDE, KEER);
    return uit;
}

void BM_TijdlijnSchilderen(benchmark::State& s) { meting(s, metingen(), "venster", "kaal"); }
void BM_KaleTabelSchilderen(benchmark::State& s) { meting(s, metingen(), "kaal", nullptr); }
void BM_TijdlijnZoektoets(benchmark::State& s) { meting(s, metingen(), "toets", "kaalToets"); }
void BM_KaleZoektoets(benchmark::State& s) { meting(s, metingen(), "kaalToets", nullptr); }

}  // namespace

BENCHMARK(BM_TijdlijnSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleTabelSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TijdlijnZoektoets)->UseManualTime()->Iterations(KEER * 9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleZoektoets)->UseManualTime()->Iterations(KEER * 9)->Unit(benchmark::kMillisecond);
