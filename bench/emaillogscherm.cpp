// Speed of the e-mail log window in the real window: 5 000 rows shown after the `emaillog`
// answer (goal 500 ms), and one keystroke of its search filtered and shown (goal 50 ms). The
// page answers `emaillog` itself with 5 000 rows of the real shape, so only the screen is
// measured; a frame counts as painted after the second animation frame. The peer, in the same
// page: a bare table of the same ten texts per row written with one innerHTML, and the same
// search as a plain filter over the texts.
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 8;

const std::string OPBOUW = R"(
const wacht = async f => { for (let i = 0; i < 500 && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && window.EmailLog);
const rijen = [];
for (let i = 0; i < 5000; ++i) {
  const d = new Date(Date.UTC(2026, 11, 17, 12) - i * 600000).toISOString();
  rijen.push({id: 5000 - i, moment: d.slice(0, 10) + ' ' + d.slice(11, 19), status: i % 9 === 0 ? 0 : 1, soort: 1 + i % 4,
    provider: i % 2 ? 5 : 1, aan: 'klant' + i + '@voorbeeld.nl', bcc: '', afzender: 'info@acme.nl',
    onderwerp: 'Factuur F2026-' + i + ' van Acme', document: 'F2026-' + i, cardsHandle: i, klant: 'Relatie ' + (i % 500),
    bijlagen: 1 + i % 3, fout: i % 9 === 0 ? 'Mailbox vol' : ''});
}
const antwoord = JSON.stringify({rijen, meer: false, max: 5000});
)" + vz::schermmeting::pagina_meting("emaillog") + R"(
const uit = window.uit = {venster: [], kaal: [], toets: [], kaalToets: []};
return true;
)";

const std::string RONDE = R"(
const woord = 'relatie 4';
{
  EmailLog.open();
  await new Promise(r => { const kijk = () => (document.querySelector('.emaillog tbody tr[data-i]') ? r() : setTimeout(kijk, 1)); kijk(); });
  await frame(); uit.venster.push(performance.now() - meetOp());
  const zoek = document.querySelector('.emaillog .el-zoek');
  for (let i = 1; i <= woord.length; ++i) {
    const t0 = performance.now(); zoek.value = woord.slice(0, i); zoek.dispatchEvent(new Event('input'));
    await frame(); uit.toets.push(performance.now() - t0);
  }
  document.querySelector('.emaillog .x').click();
  const a = JSON.parse(antwoord);
  const teksten = a.rijen.map(r => [r.moment, r.status ? 'Sent' : 'Failed', 'Document', r.aan, r.onderwerp, r.document, r.klant, r.fout, 'VELDORIX', String(r.bijlagen)]);
  await kaalMeten(teksten, woord);
}
return true;
)";

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen("emaillogscherm", OPBOUW, RONDE, KEER);
    return uit;
}

void BM_EmailLogSchilderen(benchmark::State& s) { meting(s, metingen(), "venster", "kaal"); }
void BM_KaleTabelSchilderen(benchmark::State& s) { meting(s, metingen(), "kaal", nullptr); }
void BM_EmailLogZoektoets(benchmark::State& s) { meting(s, metingen(), "toets", "kaalToets"); }
void BM_KaleZoektoets(benchmark::State& s) { meting(s, metingen(), "kaalToets", nullptr); }

}  // namespace

BENCHMARK(BM_EmailLogSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleTabelSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmailLogZoektoets)->UseManualTime()->Iterations(KEER * 9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleZoektoets)->UseManualTime()->Iterations(KEER * 9)->Unit(benchmark::kMillisecond);
