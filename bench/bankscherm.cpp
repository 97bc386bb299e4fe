// Speed of the bank tab in the real window, driven as the screen-test tool drives it: the tab
// with 5 000 transactions painted after the `bank` answer (goal 500 ms), and one keystroke of
// its search filtered and painted (goal 50 ms). The page answers `bank` itself with 5 000
// rows of the real shape, so only the screen is measured; a frame is counted as painted after
// the second animation frame. The peer, in the same page: a bare table of the same six texts
// per row written with one innerHTML, and the same search as a plain filter over the texts.
// Each benchmark reports the page's own samples as manual time; "verhouding" is ours / peer
// (medians). A painted frame is two animation frames away, so at 60 frames a second some
// 17 to 33 ms of each painted figure is the wait for the frame itself.
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 8;

// The first step builds the rows and the peer; every further step is one round.
const std::string OPBOUW = R"(
const wacht = async f => { for (let i = 0; i < 500 && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && typeof Bank !== 'undefined');
toonTab('bank');
await Bank.laad();
const rijen = [];
for (let i = 0; i < 5000; ++i) {
  const dag = new Date(Date.UTC(2023, 5, 1) + (i % 400) * 86400000).toISOString().slice(0, 10);
  const credit = i % 2 === 0, voorstel = i % 3 === 0;
  rijen.push({id: i + 1, datum: dag, bedrag: credit ? 50 + (i % 977) : -(10 + (i % 613)), valuta: 'EUR',
    naam: 'Tegenpartij ' + i, iban: 'NL' + (1 + i % 500) + 'BANK0123', omschrijving: 'Termijn ' + i + ' / order ' + (i * 31),
    status: i % 7 === 0 ? 'verwerkt' : 'nieuw', statusTekst: i % 7 === 0 ? 'Processed' : 'To process', ibanGenegeerd: false,
    cardsHandle: i % 7 === 0 ? i : null, nummer: i % 7 === 0 ? 'F2024-' + i : null, klant: i % 7 === 0 ? 'Relatie ' + (i % 500) : '',
    betalingId: i % 7 === 0 ? i : null, rekening: 'NL01EIGEN', uitgaveId: null, uitgave: null,
    voorstel: voorstel && i % 7 !== 0 ? (credit ? {cardsHandle: i, nummer: 'F2024-' + i, klant: 'Relatie ' + (i % 500), openstaand: 50, reden: 'the only matching outstanding amount'}
                                               : {uitgaveId: i, titel: 'Uitgave ' + i, relatie: 'Relatie ' + (i % 500), totaal: 10, reden: 'amount and IBAN of the contact'}) : null});
}
const antwoord = JSON.stringify({rijen, teVerwerken: 4000, laatsteDatum: null, ophalenVanaf: {}});
)" + vz::schermmeting::pagina_meting("bank") + R"(
localStorage.setItem('bank.filter', 'alle'); Bank.teVerwerken(); localStorage.setItem('bank.filter', 'alle');
const uit = window.uit = {tab: [], kaal: [], toets: [], toetsWerk: [], kaalToets: []};
return true;
)";

const std::string RONDE = R"(
const zoek = document.getElementById('bankZoek');
const woord = 'termijn 4';
{
  zoek.value = ''; zoek.dispatchEvent(new Event('input'));
  await Bank.laad(); await frame(); uit.tab.push(performance.now() - meetOp());
  for (let i = 1; i <= woord.length; ++i) {
    const t0 = performance.now(); zoek.value = woord.slice(0, i); zoek.dispatchEvent(new Event('input'));
    uit.toetsWerk.push(performance.now() - t0);
    await frame(); uit.toets.push(performance.now() - t0);
  }
  const a = JSON.parse(antwoord);
  const teksten = a.rijen.map(r => [r.datum, String(r.bedrag), r.naam, r.omschrijving, r.statusTekst, r.nummer || '']);
  await kaalMeten(teksten, woord);
}
return true;
)";

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen("bankscherm", OPBOUW, RONDE, KEER);
    return uit;
}

void meting(benchmark::State& state, const char* soort, const char* peer) { vz::schermmeting::meting(state, metingen(), soort, peer); }

void BM_BankTabSchilderen(benchmark::State& s) { meting(s, "tab", "kaal"); }
void BM_KaleTabelSchilderen(benchmark::State& s) { meting(s, "kaal", nullptr); }
void BM_BankZoektoets(benchmark::State& s) { meting(s, "toets", "kaalToets"); }
void BM_KaleZoektoets(benchmark::State& s) { meting(s, "kaalToets", nullptr); }
// The keystroke's own work, up to the handler's return (filter, sort, sums, the rows drawn).
void BM_BankZoektoetsWerk(benchmark::State& s) { meting(s, "toetsWerk", nullptr); }

}  // namespace

BENCHMARK(BM_BankTabSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleTabelSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankZoektoets)->UseManualTime()->Iterations(KEER * 9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleZoektoets)->UseManualTime()->Iterations(KEER * 9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankZoektoetsWerk)->UseManualTime()->Iterations(KEER * 9)->Unit(benchmark::kMillisecond);
