// Speed of the calendar tab in the real window, driven as the screen-test tool drives it: a
// week of 500 items (appointments, due dates, birthdays and Google events, many overlapping)
// drawn after the `agenda` answer (goal 100 ms), against the same 500 blocks placed as bare
// positioned elements in the same page (goal at most 2×); and the reminder panel's periodic
// check with an unchanged list of three (goal 5 ms). The page answers `agenda` and
// `agenda_herinneringen` itself with replies of the real shape, so only the page is measured;
// a frame is counted as painted after the second animation frame. Each benchmark reports the
// page's own samples as manual time; "verhouding" is ours / peer (medians).
#include <string>

#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 8;

const std::string OPBOUW = R"(
const wacht = async f => { for (let i = 0; i < 500 && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && typeof Agenda !== 'undefined');
const p2 = n => String(n).padStart(2, '0');
const items = [];
for (let i = 0; i < 500; ++i) {
  const dag = 7 + (i % 7), u = 7 + (i % 11), m = (i * 7) % 4 * 15;
  const start = '2026-12-' + p2(dag) + 'T' + p2(u) + ':' + p2(m), eind = '2026-12-' + p2(dag) + 'T' + p2(u + 1 + (i % 3)) + ':' + p2(m);
  if (i % 10 === 0) items.push({ agenda: 'vervaldata', cardsHandle: i, cardType: 0, klantId: i, titel: 'Factuur F' + i, nummer: 'F' + i, klant: 'Klant ' + i, bedrag: 121.5, valuta: 'EUR', start: start.slice(0, 10) + 'T00:00', heleDag: true, verlopen: false });
  else if (i % 10 === 1) items.push({ agenda: 'google', id: 'g' + i, titel: 'Google ' + i, locatie: 'Zaal ' + i, notitie: 'Notitie ' + i, start, eind, heleDag: false, kleur: '#9fe1e7', agendaId: 'zoo@x', agendaNaam: 'zoo', link: null });
  else items.push({ agenda: 'afspraken', id: i, soort: i % 5 === 0 ? 1 : 0, index: i % 5 === 0 ? 1 : null, ouder: null, titel: 'Afspraak ' + i, locatie: i % 3 ? 'Kantoor' : '', notitie: '', start, eind, heleDag: false, kleur: i % 4 ? null : '#2e7d32', label: null, herhaling: i % 5 === 0 ? 'Elke week' : null, herinnering: i % 2 ? 15 : null });
}
const antwoord = JSON.stringify({ van: '2026-12-07', tot: '2026-12-13', items, agendas: { vervaldata: true, verjaardagen: true }, labels: [] });
const nu = new Date(Date.now() + 3600000);
const over = m => { const d = new Date(Date.now() + m * 60000); return d.getFullYear() + '-' + p2(d.getMonth() + 1) + '-' + p2(d.getDate()) + 'T' + p2(d.getHours()) + ':' + p2(d.getMinutes()); };
const herinneringen = JSON.stringify({ aan: true, items: [1, 2, 3].map(i => ({ agenda: 'afspraken', id: i, soort: 0, index: null, titel: 'Herinnering ' + i, locatie: 'Kantoor', start: over(10 * i), eind: over(10 * i + 30), heleDag: false, herinnering: 15 })) });
)" + pagina_meting("agenda") + R"(
const echtApi = window.echt;
window.api = (cmd, args) => {
  if (cmd === 'agenda') return Promise.resolve().then(() => { const a = JSON.parse(antwoord); window.antwoordOp = performance.now(); return a; });
  if (cmd === 'agenda_herinneringen') return Promise.resolve(JSON.parse(herinneringen));
  return echtApi(cmd, args);
};
localStorage.setItem('agenda.weergave', 'week');
const Echt = Date;
const verschil = new Echt('2026-12-09T10:17:00').getTime() - Echt.now();
window.Date = class extends Echt { constructor(...a) { if (a.length) super(...a); else super(Echt.now() + verschil); } static now() { return Echt.now() + verschil; } };
toonTab('agenda');
await wacht(() => document.querySelectorAll('#agenda .ag-blok').length > 0 && !document.getElementById('agenda').classList.contains('ag-laden'));
window.Date = Echt;
await AgendaHerinnering.controleer();
// The peer: the 500 blocks as bare positioned elements, written with one innerHTML.
const kaal = document.createElement('div');
kaal.style.cssText = 'position:fixed;inset:80px 12px 40px 12px;overflow:auto;background:#fff;z-index:60';
window.kaalTekenen = () => {
  let s = '<div style="position:relative;height:1056px">';
  items.forEach((it, i) => {
    const d = Number(it.start.slice(8, 10)) - 7, u = Number(it.start.slice(11, 13)), m = Number(it.start.slice(14, 16));
    const e = it.eind ? Number(it.eind.slice(11, 13)) * 60 + Number(it.eind.slice(14, 16)) : 24 * 60;
    s += '<div style="position:absolute;left:' + (54 + d * 180) + 'px;width:170px;top:' + ((u * 60 + m) / 60 * 44) + 'px;height:' + Math.max(18, (e - u * 60 - m) / 60 * 44 - 2) + 'px;background:#e3eefc;border-left:3px solid #1a73e8;overflow:hidden;font-size:12px"><b>' +
      e2(it.titel) + '</b><span>' + p2(u) + ':' + p2(m) + '</span></div>';
  });
  kaal.innerHTML = s + '</div>';
};
const e2 = s => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;');
Object.assign(window, { kaal, e2 });
window.uit = { week: [], kaal: [], controle: [] };
return true;
)";

const std::string RONDE = R"(
await Agenda.laad(); await frame(); uit.week.push(performance.now() - window.antwoordOp);
let t0 = performance.now();
document.body.appendChild(kaal); kaalTekenen(); await frame(); uit.kaal.push(performance.now() - t0);
kaal.remove();
await frame();
t0 = performance.now();
await AgendaHerinnering.controleer();
uit.controle.push(performance.now() - t0);
return document.querySelectorAll('#agenda .ag-blok').length;
)";

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen("agendascherm", OPBOUW, RONDE, KEER);
    return uit;
}

void meting(benchmark::State& state, const char* soort, const char* peer) { vz::schermmeting::meting(state, metingen(), soort, peer); }

void BM_AgendaWeek500Tekenen(benchmark::State& s) { meting(s, "week", "kaal"); }
void BM_KaleBlokken500(benchmark::State& s) { meting(s, "kaal", nullptr); }
void BM_HerinneringControleOngewijzigd(benchmark::State& s) { meting(s, "controle", nullptr); }

}  // namespace

BENCHMARK(BM_AgendaWeek500Tekenen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(KEER);
BENCHMARK(BM_KaleBlokken500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(KEER);
BENCHMARK(BM_HerinneringControleOngewijzigd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(KEER);
