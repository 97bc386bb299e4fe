// Speed of the calendar's dialogs in the real window, driven as the screen-test tool drives
// it: the appointment dialog of one occurrence of a series with 3 loose occurrences, from the
// open call to the painted frame (goal 100 ms), and the settings dialog with 40 labels (goal
// 100 ms); each against the same fields built as a bare form in a <dialog> of the same page
// (goal at most 2×). The page answers `afspraak`, `agenda` and `agenda_instellingen` itself
// with replies of the real shape, so only the page is measured; a frame is counted as painted
// after the second animation frame. "verhouding" is ours / peer (medians).
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

// Given both to metingen, next to the round script, and to Iterations of all four benchmarks, so
// the rounds asked of the page and the iterations reported change together.
constexpr int KEER = 10;

// The api replacement goes in before toonTab, so the tab already gets its 40 labels from the
// prepared reply. Replies are copied through JSON, so a dialog that alters its object cannot
// change the next round. `keer` has index 2 in a weekly series from 2026-12-01, hence 2026-12-15.
// In the bare form "Geen" takes radio 0, so radio i shows labels[i - 1], 41 in all. `kaal` reads
// the clock before closing its dialog, which keeps the cleanup out of the sample. What the round
// script uses has to hang on window, since it is a separate script.
const std::string OPBOUW = R"(
const wacht = async f => { for (let i = 0; i < 500 && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && typeof Agenda !== 'undefined' && Agenda.dialogen.afspraak);
const labels = [...Array(40)].map((_, i) => ({ id: i + 1, naam: 'Label ' + (i + 1), kleur: '#' + (0x4f8fe6 + i * 997).toString(16).slice(-6), aantal: i % 4 }));
const reeks = { id: 7, titel: 'Weekstart', locatie: 'Kantoor', notitie: 'Agenda doornemen', start: '2026-12-01T08:30', eind: '2026-12-01T09:15', heleDag: false,
  label: 3, soort: 1, ouder: null, index: 0, losseKeren: 3, herinnering: 15,
  herhaling: { omschrijving: 'Elke week op di', eenvoudig: true, soort: 'week', elke: 1, weekdagen: [2], einde: 'geen', aantal: 0, tot: null } };
const instellingen = { vervaldata: true, verjaardagen: false, herinneringen: true, afspraken: 120, labels, maxLabels: 40 };
const echtApi = window.api;
window.api = (cmd, args) => {
  if (cmd === 'afspraak') return Promise.resolve(JSON.parse(JSON.stringify(reeks)));
  if (cmd === 'agenda_instellingen') return Promise.resolve(JSON.parse(JSON.stringify(instellingen)));
  if (cmd === 'agenda') return Promise.resolve({ van: args.van, tot: args.tot, items: [], agendas: { vervaldata: true, verjaardagen: false }, labels });
  return echtApi(cmd, args);
};
toonTab('agenda');
await wacht(() => Agenda.staat().labels.length === 40);
const frame = () => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
const keer = { id: 7, soort: 1, index: 2, ouder: null, agenda: 'afspraken', titel: 'Weekstart', start: '2026-12-15T08:30', eind: '2026-12-15T09:15', heleDag: false };
// The peers: the same fields as a bare form, written with one innerHTML into a modal <dialog>.
const o = (n, f) => [...Array(n)].map((_, i) => '<option>' + f(i) + '</option>').join('');
const afspraakKaal = '<h3>Afspraak uit een reeks</h3><div>Deze keer: di 15-12-2026</div><button>Alleen deze keer</button><button>De hele reeks</button>' +
  '<label>Onderwerp <input value="Weekstart"></label><label>Locatie <input value="Kantoor"></label>' +
  '<label>Begin <input type="date" value="2026-12-15"><input type="time" value="08:30"></label><label>Einde <input type="date" value="2026-12-15"><input type="time" value="09:15"></label>' +
  '<label><input type="checkbox"> Hele dag</label><select>' + o(17, i => i + ' minuten van tevoren') + '</select>' +
  '<div>' + ['Geen'].concat(labels.map(l => l.naam)).map((n, i) => '<label><input type="radio" name="l"><span style="background:' + (i ? labels[i - 1].kleur : '#fff') + '"></span>' + n + '</label>').join('') + '</div>' +
  '<textarea rows="4">Agenda doornemen</textarea><button>Deze keer verwijderen</button><button>Annuleren</button><button>Opslaan</button>';
const instKaal = '<h3>Agenda-instellingen</h3>' + ['Vervaldata', 'Verjaardagen', 'Herinneringen'].map(n => '<label><input type="checkbox">' + n + '</label>').join('') +
  labels.map(l => '<div><input type="color" value="' + l.kleur + '"><input value="' + l.naam + '" maxlength="40"><span>' + l.aantal + ' afspraken</span><button>↑</button><button>↓</button><button>✕</button></div>').join('') +
  '<div><input type="color"><input placeholder="Nieuw label"><button>Toevoegen</button></div><select>' + o(6, i => i + ' minuten') + '</select><button>Alle afspraken wissen…</button><button>Klaar</button>';
window.kaal = async inhoud => {
  const t0 = performance.now();
  const d = document.createElement('dialog');
  d.innerHTML = inhoud;
  document.body.appendChild(d);
  d.showModal();
  await frame();
  const tijd = performance.now() - t0;
  d.close(); d.remove();
  return tijd;
};
Object.assign(window, { frame, keer, afspraakKaal, instKaal });
window.uit = { afspraak: [], afspraakKaal: [], instellingen: [], instellingenKaal: [] };
return true;
)";

// One run adds one sample to each of the four lists, with each peer directly after its dialog so
// both meet the page in the same state. The appointment call is not awaited: the script looks once
// per animation frame until the titel field exists in #agDlg, which shows that the form is there
// and not just an empty dialog. The settings call is awaited instead. Both then wait for `frame`,
// because a single animation callback runs before its frame is painted. Samples are pushed before
// the click that closes the dialog, and another `frame` passes so that the closing does not weigh
// on the peer.
const std::string RONDE = R"(
let t0 = performance.now();
Agenda.dialogen.afspraak(keer);
await new Promise(r => { const kijk = () => (document.querySelector('#agDlg [name="titel"]') ? r() : requestAnimationFrame(kijk)); kijk(); });
await frame();
uit.afspraak.push(performance.now() - t0);
document.querySelector('#agDlg .agd-annuleer').click();
await frame();
uit.afspraakKaal.push(await kaal(afspraakKaal));
t0 = performance.now();
await Agenda.dialogen.instellingen();
await frame();
uit.instellingen.push(performance.now() - t0);
document.querySelector('#agInstDlg .agd-klaar').click();
await frame();
uit.instellingenKaal.push(await kaal(instKaal));
return true;
)";

// The first benchmark that runs drives the page and the others read the same samples, so dialog
// and peer come from the same rounds and any filter on the benchmarks still works.
const Json& metingen() {
    // The full name is needed: this function hides the metingen that the using directive brings
    // in.
    static const Json uit = vz::schermmeting::metingen("agendadialogen", OPBOUW, RONDE, KEER);
    return uit;
}

// Binds the shared samples to one benchmark. `soort` and `peer` must be keys of window.uit as the
// setup script spells them; a null peer means there is nothing to compare with.
void meting(benchmark::State& state, const char* soort, const char* peer) { vz::schermmeting::meting(state, metingen(), soort, peer); }

// The dialogs name their bare form as peer, while the bare forms are also reported on their own
// with a null peer, so that their absolute times can be read beside the ratio.
void BM_AfspraakReeksMet3LosseKerenOpenen(benchmark::State& s) { meting(s, "afspraak", "afspraakKaal"); }
void BM_AfspraakKaalFormulier(benchmark::State& s) { meting(s, "afspraakKaal", nullptr); }
void BM_Instellingen40LabelsOpenen(benchmark::State& s) { meting(s, "instellingen", "instellingenKaal"); }
void BM_InstellingenKaalFormulier(benchmark::State& s) { meting(s, "instellingenKaal", nullptr); }

}  // namespace

// Manual time, because the durations were taken inside the page with performance.now(); the time
// this process spends in the loop says nothing about the dialog. The fixed count keeps the library
// from choosing its own number of iterations, which could differ from the number of rounds.
BENCHMARK(BM_AfspraakReeksMet3LosseKerenOpenen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(KEER);
BENCHMARK(BM_AfspraakKaalFormulier)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(KEER);
BENCHMARK(BM_Instellingen40LabelsOpenen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(KEER);
BENCHMARK(BM_InstellingenKaalFormulier)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(KEER);
