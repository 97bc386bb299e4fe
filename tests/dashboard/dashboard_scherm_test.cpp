// The dashboard tab through the real window on a new database: the tiles, chart, debtors and
// document list drawn from real invoices, the period bounds from a pinned workstation clock,
// replies changed on their way to the screen for the edge cases of the drawing, the order of
// replies, the reload on another session's notice, and going to a customer.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "verkoopscherm/nieuwedbscherm.h"

using vz::toets::SJson;

namespace {

// Every dashboard request is kept (`vragen`); `window.wijzig` may change a reply before the
// screen sees it and `window.houd` holds back the next reply until `window.laat()`.
const std::string BEGIN = R"(
await wacht(() => window.vzKlaar);
if (!window.vraag) {
  window.vraag = [];
  const echt = window.api;
  window.api = async (cmd, args) => {
    window.vraag.push([cmd, JSON.parse(JSON.stringify(args ?? {}))]);
    let los = null;
    if (cmd === 'dashboard' && window.houd) { window.houd = false; const p = new Promise(r => { los = r; }); window.laat = los; await p; }
    const a = await echt(cmd, args);
    return cmd === 'dashboard' && window.wijzig ? window.wijzig(a) : a;
  };
}
const vragen = c => vraag.filter(v => v[0] === c);
const klik = s => q(s).click();
const toets = (doel, key, extra = {}) => doel.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...extra }));
const dash = s => q('#dashboard ' + s);
const alle = s => [...document.querySelectorAll('#dashboard ' + s)];
const tegels = () => alle('.dash-tegel').map(e => e.dataset.tegel);
const filters = () => alle('.dash-filter').map(e => e.dataset.filter);
const geladen = async n => { await wacht(() => vragen('dashboard').length >= n); await wachtTotRustig(); };
)" + std::string(vz::toets::DOCUMENT_HULP) + R"(
)";

// Two customers (one name that looks like markup) with invoices of this year and a quote;
// the period "jaar" and the filter "alles" chosen. The invoices fell due on 1 December of last
// year, so that they are overdue and due for a reminder on any day the test runs.
const std::string KLANTEN = R"(
const j = new Date().getFullYear();
const factuur = async (klantId, datum, regels) => {
  const n = await api('factuur_nieuw', { klantId, soort: 0 });
  const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
  await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: { datum, vervaldatum: (j - 1) + '-12-01', regelsIncl: false }, regels });
  return n.cardsHandle;
};
const a = (await api('klant_save', { klant: { Bedrijfsnaam: '<b>Bakkerij</b> & Zn', IsBedrijf: 1 } })).klantId;
const b = (await api('klant_save', { klant: { Bedrijfsnaam: 'Fietsenmaker Van Dijk', IsBedrijf: 1 } })).klantId;
const h1 = await factuur(a, j + '-01-10', [regel('Broodkratten', 125, 4)]);
await factuur(a, j + '-03-02', [regel('Onderhoud oven', 480, 2)]);
const h3 = await factuur(b, j + '-03-20', [regel('Reparatie', 60)]);
await doc(b, 1, j + '-04-02', [regel('Nieuwe fiets', 900)]);
await reloadKlanten();
window.ids = { a, b, h1, h3, j };
localStorage.setItem('dash.periode', 'jaar');
localStorage.setItem('dash.filter', 'alles');
)";

// Fixture of the three dashboard tests. Its scripts lean on the helpers of BEGIN, whose guard on
// `window.vraag` keeps a repeated run in the same page from wrapping `window.api` twice; a double
// wrapper would log each request twice and upset every count of `vragen('dashboard')`.
class DashboardScherm : public vz::toets::NieuweDbScherm {
protected:
    DashboardScherm() : NieuweDbScherm(BEGIN) {}
};

// A text of the page with its no-break spaces (money) as plain ones.
std::string sp(const SJson& v) {
    // A string is taken without its JSON quotes; any other value becomes its JSON text, so that a
    // whole array can be compared in one go.
    std::string s = v.is_string() ? v.get<std::string>() : v.dump();
    // U+00A0 is two bytes in UTF-8 and the plain space one, so each pass removes one no-break
    // space and the loop ends when none is left.
    for (std::size_t i; (i = s.find("\xc2\xa0")) != std::string::npos;) s.replace(i, 2, " ");
    return s;
}

}  // namespace

// Follows one user through the tab on unchanged replies. The steps build on each other: the first
// makes the customers and invoices and leaves their ids in `window.ids`, which the later ones use
// to find rows and customers.
TEST_F(DashboardScherm, EchteFacturenGevenTegelsGrafiekDebiteurenEnLijst) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // KLANTEN stands before the first script alone; repeated in a later step it would add the
    // customers and invoices again and break the counts of four documents and two debtors.
    auto r = draai({
        KLANTEN + R"(
toonTab('dashboard');
await wacht(() => dash('[data-tegel=vervallen]') && Dashboard.zichtbaar() && alle('.dash-grid tbody tr[data-i]').length === 4);
await wachtTotRustig();
const naam = dash('.dash-debiteur .dash-debnaam');
return {
  tegels: tegels(), filters: filters(),
  vervallenRood: dash('[data-tegel=vervallen]').classList.contains('dash-waarschuwing'),
  vervallenKnop: dash('[data-tegel=vervallen]').tagName,
  debiteuren: alle('.dash-debnaam').map(e => e.textContent),
  markupInNaam: naam.querySelector('b') !== null,
  lijst: alle('.dash-grid tbody tr[data-i]').length,
  telling: tekst('#dashboard .dash-telling'),
  bedrijfVerborgen: dash('.dash-bedrijf').hidden,
  eigenBedrijfKolom: Dashboard && alle('.dash-grid th').some(th => th.dataset.f === 'CompanyName'),
  staven: alle('.dash-staaf').length,
  maanden: alle('.dash-mlabel').map(e => e.textContent),
  titel: tekst('#dashboard .dash-grafiektitel'),
  sleutels: Object.keys(vragen('dashboard').pop()[1]).sort(),
};)",
        "@schermafdruk " + afdruk("dashboard.png") + " 1400x950",
        R"(
klik('#dashboard .dash-wissel');
const rijen = alle('.dash-tabel tbody tr').length;
const voet = alle('.dash-tabel tfoot td').map(e => e.textContent);
klik('#dashboard .dash-wissel');
// Filter buttons: Offertes with its count; Openstaand from the tile.
const voor = vragen('dashboard').length;
klik('#dashboard [data-tegel=openstaand]');
await geladen(voor + 1);
const filterNa = vragen('dashboard').pop()[1].filter;
const telling = tekst('#dashboard .dash-telling');
klik('#dashboard [data-filter=alles]');
await geladen(voor + 2);
return { rijen, voet, filterNa, telling, gekozen: localStorage.getItem('dash.filter') };)",
        R"(
// F7 and Ctrl+P without a focused row open nothing.
const acties = [];
const echt = Factuur.actie;
Factuur.actie = (r, a) => acties.push(a);
const lijst = dash('.dash-grid .grid-scroll');
toets(lijst, 'F7');
toets(lijst, 'p', { ctrlKey: true });
const zonder = acties.length;
const knoppenUit = dash('.dash-open').disabled && dash('.dash-klant').disabled;
const g = alle('.dash-grid tbody tr[data-i]').find(tr => tr.cells[0].textContent === 'F' + ids.j + '-3' && tr.cells[3].textContent.includes('Van Dijk'));
g.click();
toets(lijst, 'F7');
const met = acties.slice();
Factuur.actie = echt;
// "Naar klant" with the document of the focused row.
klik('#dashboard .dash-klant');
await wacht(() => !q('#klanten').hidden && klantGrid.focusedKey === ids.b && Facturen.grid().focusedKey === ids.h3);
// A debtor goes to its customer.
toonTab('dashboard');
await wachtTotRustig();
alle('.dash-debiteur').find(e => e.textContent.includes('Bakkerij')).click();
await wacht(() => !q('#klanten').hidden && klantGrid.focusedKey === ids.a);
// A customer outside the list.
toonTab('dashboard');
await wachtTotRustig();
await Dashboard.naarKlant(987654);
const buiten = toastTekst();
Dashboard.toon('bestaatniet');
const onbekend = q('#klanten').hidden === false && q('#dashboard').hidden;
return { zonder, knoppenUit, met, buiten, onbekend };)",
        R"(
// "Naar klant" of the scheduled screen lands on that customer, focused, in the customers list.
const p = await api('planning_nieuw', { naam: 'Onderhoud', klantId: ids.b, eenheid: 'maand', elke: 1, vooraf: 0, achteraf: false,
  opmerkingen: '', eindDatum: '', maxAantal: null, volgende: ids.j + '-01-01' });
toonTab('klanten');
klantGrid.setFocus(ids.a, true);
toonTab('ingepland');
await wacht(() => document.querySelector('#ingepland .ip-grid tbody tr[data-i]'));
document.querySelector('#ingepland .ip-grid tbody tr[data-i]').click();
await wacht(() => !document.querySelector('#ingepland .ip-klant').disabled);
klik('#ingepland .ip-klant');
await wacht(() => !q('#klanten').hidden && klantGrid.focusedKey === ids.b && document.activeElement === klantGrid.scroll);
return { planning: !!p, klant: klantGrid.focusedKey === ids.b };)",
    });
    // Fatal, with both outputs of the run printed: after a failed script the values indexed below
    // may not exist.
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Five steps give five values, the screenshot included, so the results of the scripts are at
    // 0, 2, 3 and 4.
    ASSERT_EQ(r.waarden.size(), 5u) << r.run.uit;
    // The script first puts the focus on customer a, so arriving at b can only be the work of the
    // button on the scheduled screen.
    EXPECT_EQ(r.waarden[4]["klant"], true);
    const SJson& a = r.waarden[0];
    // The period is the year, which has its own turnover tile; a separate `omzetperiode` tile
    // would repeat it and is absent here.
    EXPECT_EQ(a["tegels"], (SJson{"omzetjaar", "omzetmaand", "openstaand", "vervallen", "herinneringen"})) << a;
    // No `credit` button: there are no credit invoices, and the next test shows that a filter with
    // counter 0 is offered only while it is the chosen one.
    EXPECT_EQ(a["filters"], (SJson{"alles", "facturen", "offertes", "openstaand", "vervallen"})) << a;
    EXPECT_EQ(a["vervallenRood"], true) << "invoices due last December are overdue";
    // A tile that leads to a filter is a real button; the third test has the opposite case, a tile
    // drawn as a DIV.
    EXPECT_EQ(a["vervallenKnop"], "BUTTON");
    // The bakery's 500 + 960 before VAT comes ahead of the other's 60. The screen keeps the order
    // of the reply: in the third test a debtor of 10 is drawn before one of 100.
    EXPECT_EQ(a["debiteuren"], (SJson{"<b>Bakkerij</b> & Zn", "Fietsenmaker Van Dijk"}));
    EXPECT_EQ(a["markupInNaam"], false) << "a customer's name is text, never markup";
    EXPECT_EQ(a["lijst"], 4);
    // Three invoices and the quote, dated up to 2 April. On a run in January the year must
    // therefore reach past today to count four.
    EXPECT_EQ(a["telling"], "4 · dit jaar");
    // The choice of own company stays hidden on this new database; the third test puts two
    // companies in the reply to bring it out.
    EXPECT_EQ(a["bedrijfVerborgen"], true);
    EXPECT_EQ(a["eigenBedrijfKolom"], false);
    // The two March invoices (960 and 60) share one bar, and the quote of April is no turnover and
    // gets none.
    EXPECT_EQ(a["staven"], 2) << "January and March";
    // Fatal, because the month names are read by index right after it.
    ASSERT_EQ(a["maanden"].size(), 12u);
    EXPECT_EQ(a["maanden"][0], "jan");
    EXPECT_EQ(a["maanden"][2], "mrt");
    // The script sorts the names, so this is the exact set of arguments in a request; one more or
    // one fewer fails here.
    EXPECT_EQ(a["sleutels"], (SJson{"bedrijf", "filter", "grafiekjaar", "tot", "van"}));
    // Index 1 belongs to the screenshot, so the table and filter step is at 2.
    const SJson& b = r.waarden[2];
    // The table behind the switch has a row for each month, also for the ten that have no bar in
    // the chart.
    EXPECT_EQ(b["rijen"], 12);
    ASSERT_EQ(b["voet"].size(), 3u);
    EXPECT_EQ(b["voet"][0], "Totaal");
    // 4 × 125 + 2 × 480 + 60 = 1520, excluding VAT; the quote of 900 is left out.
    EXPECT_EQ(sp(b["voet"][1]), "€ 1.520,00") << b;
    EXPECT_EQ(b["filterNa"], "openstaand");
    // The tile leaves the period on this year, yet the open invoices are counted over all years.
    // The quote drops out, which takes the count from 4 to 3.
    EXPECT_EQ(b["telling"], "3 · alle jaren");
    // The last click decides what is stored, not the tile used before it.
    EXPECT_EQ(b["gekozen"], "alles");
    const SJson& c = r.waarden[3];
    // `Factuur.actie` was replaced by a recorder, so the keys leave a trace in a list instead of
    // opening an invoice or a print.
    EXPECT_EQ(c["zonder"], 0) << "F7 and Ctrl+P do nothing without a focused row";
    EXPECT_EQ(c["knoppenUit"], true);
    // The whole list is compared: exactly one action after the row was clicked, and nothing left
    // over from the two keys pressed before.
    EXPECT_EQ(c["met"], (SJson{"bewerk"}));
    EXPECT_EQ(c["buiten"], "Deze klant valt buiten de zichtbaarheid van de klantenlijst");
    EXPECT_EQ(c["onbekend"], true) << "an unknown tab name shows the customers screen";
}

// Everything runs in one script, which notes the number of dashboard requests before each action
// and waits for the expected one after it. The period bounds are read from the request itself,
// with the workstation clock pinned on 15 March 2025; the clock is put back before the order of
// replies is tested.
TEST_F(DashboardScherm, PeriodenVanDeWerkplekklokEnVolgordeVanAntwoorden) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // KLANTEN stores its own period and filter; the script overwrites the filter before the tab is
    // first shown, so that the first request already starts from the old key.
    auto r = draai({
        KLANTEN + R"(
localStorage.setItem('dash.filter', 'ingepland');
toonTab('dashboard');
await geladen(1);
const ingepland = vragen('dashboard').pop()[1].filter;
localStorage.setItem('dash.periode', 'j2019');
localStorage.setItem('dash.filter', 'credit');
Dashboard.laad();
await geladen(2);
const j2019 = { opties: alle('.dash-periode option').map(o => o.value), gekozen: dash('.dash-periode').value,
  van: vragen('dashboard').pop()[1].van, creditKnop: filters().includes('credit') };
klik('#dashboard [data-filter=alles]');
await geladen(3);
j2019.creditNa = filters().includes('credit');
klokOp('2025-03-15T12:00:00');
const uit = { j2019, ingepland };
for (const p of ['12m', 'alles', 'vorigemaand', 'maand', 'jaar']) {
  const n = vragen('dashboard').length;
  kies(dash('.dash-periode'), p);
  await geladen(n + 1);
  const v = vragen('dashboard').pop()[1];
  uit[p] = { van: v.van, tot: v.tot, grafiekjaar: v.grafiekjaar, tegels: tegels(),
    periodeTegel: tekst('#dashboard [data-tegel=omzetperiode] .dash-tlabel') };
}
klokTerug();
// Two quick period changes: the first reply is held back and arrives last.
window.houd = true;
const n = vragen('dashboard').length;
kies(dash('.dash-periode'), 'vorigemaand');
kies(dash('.dash-periode'), 'jaar');
await wacht(() => vragen('dashboard').length === n + 2);
await wacht(() => tekst('#dashboard .dash-telling') === '4 · dit jaar');
window.laat();
await wachtTotRustig();
uit.volgorde = { telling: tekst('#dashboard .dash-telling'), tegels: tegels(), laden: q('#dashboard').classList.contains('laden') };
// Another session's notices: one reload after the burst.
const m = vragen('dashboard').length;
for (let i = 0; i < 3; ++i) document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'events', events: [{ soort: 'factuur' }] } }));
await wacht(() => vragen('dashboard').length === m + 1);
await wachtTotRustig();
uit.melding = vragen('dashboard').length - m;
// Closing the customer form reloads once.
const k = vragen('dashboard').length;
KlantForm.open(ids.a);
await wacht(() => q('dialog.klantform[open]'));
await wachtTotRustig();
Dialoog.boven().sluit();
await wacht(() => vragen('dashboard').length === k + 1);
await wachtTotRustig();
uit.klantform = vragen('dashboard').length - k;
// "Offertes" only with the quotes module and the right to see quotes: without either the button
// goes, and a stored "offertes" falls back to "alles" with a new request.
const echt = { aan: Modules.aan, mag: Gebruikers.mag };
uit.offertes = { met: filters().includes('offertes') };
for (const [zonder, zet] of [['module', () => { Modules.aan = m => m !== 'offertes' && echt.aan.call(Modules, m); }],
                             ['recht', () => { Gebruikers.mag = (m, n) => m !== 'offertes' && echt.mag.call(Gebruikers, m, n); }]]) {
  zet();
  localStorage.setItem('dash.filter', 'offertes');
  const o = vragen('dashboard').length;
  Dashboard.laad();
  await wacht(() => vragen('dashboard').length === o + 2);
  await wachtTotRustig();
  uit.offertes[zonder] = { knop: filters().includes('offertes'), vraag: vragen('dashboard').map(v => v[1].filter).slice(o),
    opgeslagen: localStorage.getItem('dash.filter'), actief: dash('.dash-filter.actief').dataset.filter };
  Modules.aan = echt.aan;
  Gebruikers.mag = echt.mag;
}
return uit;)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& a = r.waarden[0];
    EXPECT_EQ(a["ingepland"], "alles") << "the former filter key starts as alles";
    EXPECT_EQ(a["j2019"]["gekozen"], "j2019");
    // The invoices here are all of the current year, so 2019 can only come from the stored choice;
    // it is added at the end.
    EXPECT_EQ(a["j2019"]["opties"].back(), "j2019") << "a stored year without documents is still offered";
    EXPECT_EQ(a["j2019"]["van"], "2019-01-01");
    EXPECT_EQ(a["j2019"]["creditKnop"], true) << "the chosen filter stays with counter 0";
    // Choosing `alles` takes away the one reason the button had to stay, as its counter was 0 all
    // along.
    EXPECT_EQ(a["j2019"]["creditNa"], false) << "and goes after another choice";
    // Twelve whole months with the current one included: from 15 March 2025 that is April 2024 up
    // to and including March 2025.
    EXPECT_EQ(a["12m"]["van"], "2024-04-01");
    // The end is the last day of the month, not the pinned 15th.
    EXPECT_EQ(a["12m"]["tot"], "2025-03-31");
    // This period touches two years while the chart takes one: the year of the clock, as it also
    // does for `alles`.
    EXPECT_EQ(a["12m"]["grafiekjaar"], 2025);
    // No period limit is still sent as two dates, wide enough for any normal invoice date.
    EXPECT_EQ(a["alles"]["van"], "1900-01-01");
    EXPECT_EQ(a["alles"]["tot"], "2999-12-31");
    EXPECT_EQ(a["alles"]["grafiekjaar"], 2025);
    EXPECT_EQ(a["vorigemaand"]["van"], "2025-02-01");
    // The month before the pinned one is February, which has 28 days in 2025.
    EXPECT_EQ(a["vorigemaand"]["tot"], "2025-02-28");
    // The previous month has no fixed turnover tile, so it gets an extra one. The current month
    // and the year do have theirs, and the two checks on `periodeTegel` below expect no extra tile
    // there.
    EXPECT_EQ(a["vorigemaand"]["periodeTegel"], "Omzet vorige maand");
    EXPECT_TRUE(a["vorigemaand"]["grafiekjaar"].is_null());
    EXPECT_EQ(a["maand"]["tot"], "2025-03-31");
    EXPECT_TRUE(a["maand"]["periodeTegel"].is_null()) << a["maand"];
    EXPECT_TRUE(a["jaar"]["periodeTegel"].is_null()) << a["jaar"];
    EXPECT_EQ(a["jaar"]["van"], "2025-01-01");
    // The reply for the previous month is held until the one for the year is on the screen, then
    // released. Drawn in order of arrival, it would replace this text.
    EXPECT_EQ(a["volgorde"]["telling"], "4 · dit jaar") << "the late reply of the first change is not drawn";
    // The discarded reply is the last to arrive, and must not leave the screen marked as loading
    // either.
    EXPECT_EQ(a["volgorde"]["laden"], false);
    // Three notices are sent straight after each other. The script waits for the screen to come to
    // rest before it counts, so a second reload would show up here.
    EXPECT_EQ(a["melding"], 1);
    // The form is closed without a change, and that too gives one reload and no more.
    EXPECT_EQ(a["klantform"], 1);
    // The starting point for the two cases below: with module and right both present the button is
    // there, so its absence there means something.
    EXPECT_EQ(a["offertes"]["met"], true);
    // Each round takes away one condition and restores both functions afterwards, so neither case
    // can pass on the strength of the other.
    for (const char* zonder : {"module", "recht"}) {
        const SJson& o = a["offertes"][zonder];
        EXPECT_EQ(o["knop"], false) << zonder;
        // The filters of the requests since the reload, in order: first the stored one goes out,
        // then its replacement.
        EXPECT_EQ(o["vraag"], (SJson{"offertes", "alles"})) << zonder << ": the stored filter falls back and loads again";
        // The replacement is stored as well, so a next load starts from `alles` directly.
        EXPECT_EQ(o["opgeslagen"], "alles") << zonder;
        EXPECT_EQ(o["actief"], "alles") << zonder;
    }
}

// Each case changes a real reply just before the screen gets it. A new `zet` replaces the one
// before and works on a fresh reply, so changes do not pile up: the case of negative months has
// the real January and March turnover again.
TEST_F(DashboardScherm, RandgevallenVanTegelsGrafiekEnDebiteuren) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({
        KLANTEN + R"(
const zet = f => { window.wijzig = a => { f(a); return a; }; };
const laad = async () => { const n = vragen('dashboard').length; Dashboard.laad(); await geladen(n + 1); };
toonTab('dashboard');
await geladen(1);
const uit = {};
zet(a => {
  a.omzet.vorigJaarTotNu = 0;
  a.maanden = a.maanden.map(m => ({ ...m, omzet: 0 }));
  a.peppolUit = { verstuurd: 3, mislukt: 0, bedrag: 0 };
  a.debiteuren = [{ klantId: ids.a, naam: 'Klein', openstaand: 10, aantal: 1, vervallen: 0.004 },
                  { klantId: ids.b, naam: 'Groot', openstaand: 100, aantal: 2, vervallen: 0.01 }];
  a.uitgaven = null; a.bank = null; a.mollie = null; a.concepten = null;
  a.werk.vervallenAantal = 0;
});
await laad();
uit.vergelijk = { tekst: tekst('#dashboard [data-tegel=omzetjaar] .dash-tonder'),
  muted: !!dash('[data-tegel=omzetjaar] .dash-tonder .muted'), pijl: /[▲▼%]/.test(tekst('#dashboard [data-tegel=omzetjaar] .dash-tonder')) };
uit.nul = { staven: alle('.dash-staaf').length, labels: alle('.dash-as').map(e => e.textContent), maanden: alle('.dash-mlabel').length };
uit.peppol = { tag: dash('[data-tegel=peppolmislukt]').tagName, onder: tekst('#dashboard [data-tegel=peppolmislukt] .dash-tonder') };
uit.deb = alle('.dash-debiteur').map(e => ({ vervallen: !!e.querySelector('.dash-rood'), onder: e.querySelector('.dash-debonder').textContent }));
uit.tegels = tegels();
uit.vervallenRood = dash('[data-tegel=vervallen]').classList.contains('dash-waarschuwing');
zet(a => { a.maanden[4].omzet = -300; a.maanden[5].omzet = 900; });
await laad();
const nul = Number(dash('.dash-nul').getAttribute('y1'));
const vak = i => dash('.dash-maand[data-m="' + i + '"] .dash-staaf');
const bb = i => vak(i).getBBox();
uit.negatief = { onder: bb(4).y >= nul - 0.01 && bb(4).y + bb(4).height > nul + 1,
  boven: bb(5).y + bb(5).height <= nul + 0.01 && bb(5).y < nul - 1, klasse: vak(4).classList.contains('dash-negatief') };
zet(a => { a.geenOmzet = true; a.omzet = null; a.maanden = []; for (const r of a.documenten.rows) for (const k of ['TotaalBedragExclBTW', 'TotaalBedragInclBTW', 'TotaalBtwBedrag', 'OpenstaandBedrag']) r[a.documenten.columns.indexOf(k)] = null; });
await laad();
uit.geenOmzet = { kaart: dash('.dash-grafiekkaart').hidden, tegels: tegels(),
  voet: alle('.dash-grid tfoot td').map(e => e.textContent), cel: alle('.dash-grid tbody tr[data-i]')[0].cells[6].textContent };
zet(a => { a.bedrijven = [{ id: 1, naam: 'Eigen A' }, { id: 2, naam: '' }]; });
await laad();
uit.bedrijven = { zichtbaar: !dash('.dash-bedrijf').hidden, opties: alle('.dash-bedrijf option').map(o => o.textContent) };
window.wijzig = null;
await laad();
return uit;)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // With 0 for last year a percentage would divide by zero, so the tile gives the bare amount,
    // muted and without arrow.
    EXPECT_EQ(sp(a["vergelijk"]["tekst"]), "vorig jaar tot nu: € 0,00");
    EXPECT_EQ(a["vergelijk"]["muted"], true);
    EXPECT_EQ(a["vergelijk"]["pijl"], false);
    EXPECT_EQ(a["nul"]["staven"], 0);
    // With all months at 0 the axis still runs to 1, so the scale has a height. Both sides go
    // through `sp` as whole arrays, which evens out the no-break spaces.
    EXPECT_EQ(sp(a["nul"]["labels"]), sp(SJson{"€ 0", "€ 1"})) << "amounts, in the money form";
    EXPECT_EQ(a["nul"]["maanden"], 12);
    // Three were sent and none failed: the tile is still shown, but there is nothing to click
    // through to.
    EXPECT_EQ(a["peppol"]["tag"], "DIV") << "the Peppol-failed tile with nothing failed is no button";
    EXPECT_EQ(a["peppol"]["onder"], "alles aangekomen");
    ASSERT_EQ(a["deb"].size(), 2u);
    // An overdue amount of 0.004 is less than a cent and would read as € 0,00, so it is not
    // marked; 0.01 is a full cent and is.
    EXPECT_EQ(a["deb"][0]["vervallen"], false) << a["deb"];
    EXPECT_EQ(a["deb"][1]["vervallen"], true) << a["deb"];
    EXPECT_EQ(sp(a["deb"][1]["onder"]), "2 facturen · € 0,01 vervallen");
    // Expenses, bank, Mollie and drafts are null in this reply and get no tile, while the Peppol
    // figures that were put in do add one.
    EXPECT_EQ(a["tegels"], (SJson{"omzetjaar", "omzetmaand", "openstaand", "vervallen", "herinneringen", "peppolmislukt"}));
    EXPECT_EQ(a["vervallenRood"], false) << "no overdue invoices: not red";
    // In SVG y grows downwards: the bar of -300 (index 4, May) must start at the zero line and end
    // below it, and the 900 of June must stand on it. The 0.01 absorbs rounding; the 1 demands a
    // bar with a real height.
    EXPECT_EQ(a["negatief"]["onder"], true) << a["negatief"];
    EXPECT_EQ(a["negatief"]["boven"], true) << a["negatief"];
    EXPECT_EQ(a["negatief"]["klasse"], true);
    EXPECT_EQ(a["geenOmzet"]["kaart"], true);
    // The turnover tiles go, the three about open invoices stay.
    EXPECT_EQ(a["geenOmzet"]["tegels"], (SJson{"openstaand", "vervallen", "herinneringen"}));
    // A sum over hidden amounts must not turn up as a zero total. The search is for the ending, so
    // a real round amount such as 1.520,00 would be caught too.
    for (const auto& v : a["geenOmzet"]["voet"]) EXPECT_EQ(v.get<std::string>().find("0,00"), std::string::npos) << a["geenOmzet"];
    EXPECT_EQ(a["geenOmzet"]["cel"], "") << "a hidden amount is no 0";
    EXPECT_EQ(a["bedrijven"]["zichtbaar"], true);
    // The choice for all companies comes first, and a company with an empty name is still
    // recognisable by a number.
    EXPECT_EQ(a["bedrijven"]["opties"], (SJson{"Alle eigen bedrijven", "Eigen A", "Bedrijf 2"}));
}
