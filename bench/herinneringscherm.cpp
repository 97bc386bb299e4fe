// Speed of the reminders window in the real window: 2 000 overdue invoices shown after the
// `herinneringen` answer (goal 500 ms). The page answers `herinneringen` itself with 2 000 rows
// of the real shape, so only the screen is measured; a frame counts as painted after the second
// animation frame. The peer, in the same page: a bare table of the same sixteen texts per row
// written with one innerHTML.
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 8;

const std::string OPBOUW = R"(
// A start slowed by other work fails here, by name, within the step's minute.
await wachtOp(() => window.vzKlaar && window.Herinneringen, 50000);
const dmj = d => String(d.getUTCDate()).padStart(2, '0') + '-' + String(d.getUTCMonth() + 1).padStart(2, '0') + '-' + d.getUTCFullYear();
const dag = n => dmj(new Date(Date.UTC(2026, 11, 17) - n * 86400000));
const rijen = [];
for (let i = 0; i < 2000; ++i) {
  const laatste = i % 4, volgende = laatste === 3 ? 0 : laatste + 1, te = 8 + i % 90;
  rijen.push({cardsHandle: i + 1, nummer: 'F2026-' + (i + 1), klantId: 1 + i % 300, klant: 'Relatie ' + (i % 300) + ' B.V.',
    datum: dag(te + 30), vervaldatum: dag(te), dagenTeLaat: te, openstaand: 100 + i, openstaandTekst: '€\u00a0' + (100 + i) + ',00',
    laatste, laatsteNaam: ['', 'Reminder', 'Payment demand', 'Notice of default'][laatste], laatsteDatum: laatste ? dag(5) : '',
    uiterste: laatste ? dag(-4) : '', volgende, volgendeNaam: ['Hand over to collection', 'Reminder', 'Payment demand', 'Notice of default'][volgende],
    vanaf: dag(1), aanDeBeurt: volgende !== 0, kosten: 40 + i % 200, kostenTekst: '€\u00a0' + (40 + i % 200) + ',00',
    email: i % 3 ? 'klant' + i + '@voorbeeld.nl' : ''});
}
const antwoord = JSON.stringify({rijen, schema: {dagenNaVerval: 7, herinnering: 7, aanmaning: 14, ingebreke: 7, minAanmaning: 14},
  vandaag: '17-12-2026', zonderIncassokosten: false, methode: 'veldorix', algemeen: []});
)" + vz::schermmeting::pagina_meting("herinneringen") + R"(
window.uit = {venster: [], kaal: []};
return true;
)";

const std::string RONDE = R"(
{
  Herinneringen.open();
  await new Promise((r, weg) => {
    const eind = performance.now() + 50000;
    const kijk = () => (document.querySelector('.herinneringen tbody tr[data-i]') ? r()
      : performance.now() > eind ? weg(new Error('the reminders list showed no rows')) : setTimeout(kijk, 1));
    kijk();
  });
  await frame(); uit.venster.push(performance.now() - meetOp());
  document.querySelector('.herinneringen .hr-sluit').click();
  const a = JSON.parse(antwoord);
  const teksten = a.rijen.map(r => ['', r.nummer, r.klant, r.datum, r.vervaldatum, String(r.dagenTeLaat), r.openstaandTekst, r.laatsteNaam,
    r.laatsteDatum, r.uiterste, r.volgendeNaam, r.vanaf, r.kostenTekst, 'PDF', r.email, 'Letter']);
  await kaalMeten(teksten);
}
return true;
)";

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen("herinneringscherm", OPBOUW, RONDE, KEER);
    return uit;
}

void BM_HerinneringenSchilderen(benchmark::State& s) { meting(s, metingen(), "venster", "kaal"); }
void BM_KaleTabelSchilderen(benchmark::State& s) { meting(s, metingen(), "kaal", nullptr); }

}  // namespace

BENCHMARK(BM_HerinneringenSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleTabelSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
