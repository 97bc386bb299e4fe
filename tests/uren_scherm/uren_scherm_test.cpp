// The hours tab through the real window on a new database: the readers and period names as
// tables of cases in the page, the rows, filters, totals and quick entry drawn from real
// entries, the timer, the three dialogs with the hand-over to the invoice editor, and the PDF
// overview read back with pdftotext. The page's time zone is pinned through DevTools, its
// clock where a test needs a fixed day, its language through the stored choice.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/uitvoer.h"
#include "gereedschap.h"
#include "overname/nieuw.h"
#include "amsterdamscherm.h"
#include "schermstappen.h"

using vz::toets::SJson;

namespace {

namespace fs = std::filesystem;


// Every request is kept (`vraag`); customers, settings and entries are made through the
// opdrachten themselves.
const std::string HULP = R"(
await wacht(() => window.vzKlaar && window.Uren);
if (!window.vraag) {
  window.vraag = [];
  const echt = window.api;
  window.api = async (cmd, args) => { window.vraag.push([cmd, JSON.parse(JSON.stringify(args ?? {}))]); return echt(cmd, args); };
}
const vragen = c => vraag.filter(v => v[0] === c);
const klik = s => (typeof s === 'string' ? q(s) : s).click();
const toets = (doel, key, extra = {}) => doel.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...extra }));
const alle = s => [...document.querySelectorAll(s)];
const ur = s => q('#uren ' + s);
const pane = () => q('#uren .ur-pane:not([hidden])');
const cellen = () => [...pane().querySelectorAll('tbody tr[data-i]')].map(tr => [...tr.cells].map(c => c.textContent));
const geladen = async n => { await wacht(() => vragen('uren_lijst').length >= n); await wachtTotRustig(); };
const laad = async () => { const n = vragen('uren_lijst').length; Uren.laad(); await geladen(n + 1); };
const sp = s => String(s ?? '').replace(/\u00a0/g, ' ');
const kaart = k => [...q('#uren .ur-totalen').querySelectorAll('.ur-regel')].map(r => sp(r.textContent));
const dlg = () => Dialoog.boven() && Dialoog.boven().element;
const veld = n => dlg().querySelector('[name="' + n + '"]');
const klant = async (naam, locaties) => {
  const lk = await api('klant_lookups', {});
  const d = Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: naam, _emails: [], _locaties: locaties || [], _contacten: [] });
  return (await api('klant_save', { klant: d })).klantId;
};
const uur = async x => (await api('uur_opslaan', Object.assign({ klantId: null, projectId: null, medewerkerId: null, omschrijving: '', tarief: 60, declarabel: true }, x))).id;
)";

// Two customers (one name that is markup, with a location 21 km away), a default rate of 60,
// an employee at 75, a customer rate of 80, four hours in the week of Monday 10 March 2025
// (one not billable, one on an invoice) and one trip of 50 km of which 8 private.
const std::string DATA = R"(
const a = await klant('<b>Bakkerij</b> & Zn', [{ LocatieNaam: 'Winkel', Adres: 'Dorpsstraat 1', Postcode: '1234 AB', Plaats: 'Utrecht',
  AfstandEnkeleReis: 21, IsFactuurAdres: 1, IsHoofdLocatie: 1 }]);
const b = await klant('Fietsenmaker Van Dijk');
await api('uren_instellingen_opslaan', { uurTarief: 60, kmTarief: 0.23, btw: null, urenProduct: null, rittenProduct: null, afronden: 1,
  groeperen: 'regel', vertrekAdres: 'Kerkplein 2, Zeist' });
await api('medewerker_opslaan', { id: null, naam: 'Sanne', uurTarief: 75, kmTarief: null, actief: true });
await api('klanttarief_opslaan', { klantId: b, uurTarief: 80, kmTarief: null });
const u1 = await uur({ datum: '2025-03-10', klantId: a, begin: '09:00', eind: '12:30', omschrijving: 'Oven onderhoud' });
const u2 = await uur({ datum: '2025-03-11', klantId: b, minuten: 90, omschrijving: 'Fietsen nakijken', tarief: 80 });
const u3 = await uur({ datum: '2025-03-12', klantId: a, minuten: 60, omschrijving: 'Kennismaking', declarabel: false });
const u4 = await uur({ datum: '2025-03-11', klantId: b, minuten: 120, omschrijving: 'Remmen', tarief: 80 });
const f = await api('uren_factureren', { klantId: b, uren: [u4], ritten: [], groeperen: 'regel' });
const r1 = (await api('rit_opslaan', { datum: '2025-03-10', klantId: a, van: 'Kerkplein 2, Zeist', naar: 'Dorpsstraat 1, Utrecht', beginStand: 5000,
  eindStand: 5050, kilometers: null, priveKm: 8, retour: true, zakelijk: true, declarabel: true, kenteken: 'AB-123-C', kmTarief: 0.23 })).id;
const mw = toObjects((await api('uren_keuzes')).medewerkers)[0].id;
window.ids = { a, b, u1, u2, u3, u4, r1, mw, factuur: f.fullCardId };
localStorage.setItem('ur.soort', 'uren');
localStorage.setItem('ur.per', 'week');
localStorage.setItem('ur.status', 'alle');
)";

// The screen shown on the week of Wednesday 12 March 2025.
const std::string TONEN = R"(
klokOp('2025-03-12T10:00:00');
toonTab('uren');
await geladen(1);
klik('#uren .ur-nu');
await geladen(2);
kies(q('#uren .ur-qdatum'), '2025-03-12');
)";

// Googletest builds a new fixture object for each test, so nothing on this class carries over from
// one test to the next. Inside a test the steps handed to draai share one page and one database,
// and later steps rely on what earlier ones left behind.
class UrenScherm : public vz::toets::AmsterdamScherm {
protected:
    // HULP supplies the short helpers the steps use. It wraps window.api only when window.vraag
    // does not exist yet; without that guard, running it again in the same page would wrap the
    // wrapper and log one request twice, which would upset the tests that count requests. Values
    // that must outlive a step go on window, as ids and uit do, because a const in a step ends
    // with that step.
    UrenScherm() : AmsterdamScherm(HULP) {}
};

}  // namespace

// Calls the page's reading and naming functions directly, without drawing the tab or making any
// data. The inputs are the keys of the returned objects, so a new case needs an entry in the
// script's table and an expectation under the same key here.
TEST_F(UrenScherm, LezersEnPeriodenAlsTabellen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // A single step returns the results of the four groups at once. The keys are the raw inputs,
    // including the empty string, which is a valid key in JavaScript as well as in JSON.
    auto r = draai({R"(
const tijd = ['9-12:30', '22-24', '24-2', '2:30', '1u30', '90m', '2:75', '12.30', '0', 'abc', '', '1h30m', '9:00-12.30', '2,5', '22-24:30'];
const getallen = ['1.234,56', '1234,56', '1,234.56', '1.234', '2,5', '2.5', '€ 1.234,50', '', 'abc', '1e5'];
const perioden = [['week', '2024-12-30'], ['week', '2025-01-05'], ['week', '2024-01-17'], ['maand', '2024-01-31'], ['kwartaal', '2024-11-02'],
  ['jaar', '2024-06-01'], ['alles', '2024-06-01']];
return {
  tijd: Object.fromEntries(tijd.map(x => [x, Uren.leesTijd(x)])),
  getallen: Object.fromEntries(getallen.map(x => [x, Uren.lees(x)])),
  perioden: perioden.map(([p, a]) => [Uren.periodeNaam(p, a), Uren.grenzen(p, a)]),
  teksten: [Uren.urenTekst(150), Uren.kmTekst(42.25), Uren.getal(1234.5, 2), Uren.getal(0.23, 4)],
};)"});
    // The page's error output and its answers are printed on failure, since an exception in the
    // script would otherwise show up here as nothing more than a wrong exit code.
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // The list of answers has one entry before those of the steps, so step n, counted from zero,
    // is found at waarden[n + 1]. One step therefore gives two entries, and an assert is used
    // because the indexing below would have nothing to read.
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    const SJson& a = r.waarden[1];
    const SJson& tijd = a["tijd"];
    // A bare hour in a range means the whole hour, and both ends are written back as two digits,
    // so "9" becomes "09:00". A range yields a begin and an end, not minutes.
    EXPECT_EQ(tijd["9-12:30"], (SJson{{"begin", "09:00"}, {"eind", "12:30"}}));
    // An end of 24 is accepted and stored as 00:00, which lets an evening shift run up to
    // midnight.
    EXPECT_EQ(tijd["22-24"], (SJson{{"begin", "22:00"}, {"eind", "00:00"}}));
    // The same 24 is refused as a start: midnight as a beginning has to be typed as 0.
    EXPECT_EQ(tijd["24-2"], (SJson{{"fout", "Geen geldige tijd"}}));
    EXPECT_EQ(tijd["22-24:30"], (SJson{{"fout", "Geen geldige tijd"}})) << "midnight is the latest end";
    // Within a range the point separates hours from minutes, so 12.30 is half past twelve. Typed
    // on its own the same text is a number of hours, as the next table shows.
    EXPECT_EQ(tijd["9:00-12.30"], (SJson{{"begin", "09:00"}, {"eind", "12:30"}}));
    // Single values are durations in minutes. 2:75 is not refused but added up: 2 × 60 + 75 = 195.
    // 12.30 is read as 12.3 hours, so 12.3 × 60 = 738, and 2,5 gives 150 with a comma just as 2:30
    // does with a colon.
    for (auto [in, min] : std::vector<std::pair<const char*, int>>{
             {"2:30", 150}, {"1u30", 90}, {"90m", 90}, {"2:75", 195}, {"12.30", 738}, {"1h30m", 90}, {"2,5", 150}})
        EXPECT_EQ(tijd[in], (SJson{{"minuten", min}})) << in;
    // A duration of zero is refused with the same hint as text that cannot be read, so no entry of
    // zero minutes can come from this reader.
    for (const char* in : {"0", "abc"})
        EXPECT_EQ(tijd[in], (SJson{{"fout", "Typ bijvoorbeeld 2,5 of 2:30 of 9-12:30"}})) << in;
    // Empty input is reported apart from an error. The quick entry line uses a message of its own
    // for it, "Vul een tijd in.", instead of the hint with examples.
    EXPECT_EQ(tijd[""], (SJson{{"leeg", true}}));
    const SJson& g = a["getallen"];
    // When both separators occur, the last one is the decimal sign and the other is dropped,
    // whichever way round they stand. The third case is therefore read correctly on a Dutch screen
    // too.
    for (const char* in : {"1.234,56", "1234,56", "1,234.56"}) EXPECT_DOUBLE_EQ(g[in].get<double>(), 1234.56) << in;
    EXPECT_EQ(g["1.234"], 1234) << "a Dutch screen reads the dot as thousands";
    EXPECT_EQ(g["2,5"], 2.5);
    // A point followed by one digit cannot be a thousands group, so 2.5 is a decimal number here
    // while 1.234 above is not. The number of digits after the point decides.
    EXPECT_EQ(g["2.5"], 2.5);
    // The currency sign and the space after it are ignored, so an amount copied from the screen
    // can be pasted into a field.
    EXPECT_EQ(g["€ 1.234,50"], 1234.5);
    // Empty and unreadable input both give null and not 0, because a rate of zero is something
    // else than no rate.
    EXPECT_TRUE(g[""].is_null());
    EXPECT_TRUE(g["abc"].is_null());
    EXPECT_TRUE(g["1e5"].is_null()) << "no exponents in a rate field";
    const SJson& p = a["perioden"];
    // The week number follows the Thursday: in this week that is 2 January 2025, so it is week 1
    // of 2025 although it starts on 30 December 2024. The year printed is that of the last day.
    EXPECT_EQ(p[0][0], "Week 1 · 30 dec – 5 jan 2025");
    // Both bounds are inclusive: the Monday and the Sunday themselves, six days apart.
    EXPECT_EQ(p[0][1], (SJson{{"van", "2024-12-30"}, {"tot", "2025-01-05"}}));
    EXPECT_EQ(p[1][0], "Week 1 · 30 dec – 5 jan 2025") << "a Sunday lies in the week of the Monday before";
    // 17 January 2024 is a Wednesday, so the week runs from Monday the 15th to Sunday the 21st.
    // The month is written at both ends even when it is the same.
    EXPECT_EQ(p[2][0], "Week 3 · 15 jan – 21 jan 2024");
    EXPECT_EQ(p[3][0], "januari 2024");
    // The date given is the 31st, the last day of the month, which must still give that same month
    // with its first and last day.
    EXPECT_EQ(p[3][1], (SJson{{"van", "2024-01-01"}, {"tot", "2024-01-31"}}));
    EXPECT_EQ(p[4][0], "4e kwartaal 2024");
    // November is in the fourth quarter, so the bounds go back to 1 October and on to 31 December.
    EXPECT_EQ(p[4][1], (SJson{{"van", "2024-10-01"}, {"tot", "2024-12-31"}}));
    EXPECT_EQ(p[5][0], "2024");
    EXPECT_EQ(p[6][0], "Alle uren en ritten");
    // No period is expressed as two empty strings, not as null or missing keys. The list request
    // later in these tests is expected to carry the same two empty strings.
    EXPECT_EQ(p[6][1], (SJson{{"van", ""}, {"tot", ""}}));
    // 150 minutes are 2,5 hours and 42.25 km rounds up to 42,3 at one decimal. The second argument
    // of getal is the largest number of decimals: 1234.5 with 2 stays 1234,5 without a trailing
    // zero, and no thousands separator is added.
    EXPECT_EQ(a["teksten"], (SJson{"2,5 uur", "42,3 km", "1234,5", "0,23"}));
}

// Walks through the tab in one long session. The order of the steps is part of the test: the
// fourth step adds a row and leaves it focused, the fifth marks, releases and deletes that very
// row, and the sixth must first return from February to the week with the trip.
TEST_F(UrenScherm, RijenFiltersTotalenEnSnelleInvoer) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // DATA comes before TONEN in the same step, so the entries exist before the tab is first shown
    // and its first list request can find them. A screenshot step takes a place in the answers as
    // well, which is why waarden[2] and waarden[7] are skipped below.
    auto r = draai({
        DATA + TONEN + R"(
return {
  periode: ur('.ur-periode').textContent, rijen: cellen().length, tel: ur('.ur-tel').textContent,
  status: alle('#uren .ur-status button').map(b => b.textContent),
  totalen: kaart(), open: alle('#uren .ur-openregel').map(e => sp(e.textContent)),
  markup: !!q('#uren .ur-openlijst b'),
  staven: alle('#uren .ur-staaf').map(e => e.querySelector('.ur-swaarde').textContent),
  lijst: vragen('uren_lijst').pop()[1],
  factuur: cellen().find(c => c.includes('Remmen')),
};)",
        "@schermafdruk " + afdruk("uren.png") + " 1500x900",
        R"(
// Search and filters: the count shows what is hidden.
typ(ur('.ur-pane:not([hidden]) .ur-zoek'), 'oven');
await wacht(() => cellen().length === 1);
const zoek = ur('.ur-tel').textContent;
typ(ur('.ur-pane:not([hidden]) .ur-zoek'), '');
await wacht(() => cellen().length === 4);
kies(ur('.ur-fklant'), String(ids.b));
const klantfilter = { tel: ur('.ur-tel').textContent, status: alle('#uren .ur-status button').map(b => b.textContent), gekozen: ur('.ur-fklant').classList.contains('ur-gekozen') };
kies(ur('.ur-fklant'), '');
// An invoiced row: no delete, no edit, but a copy dated today.
const g = Uren.grid();
g.setFocus(ids.u4);
const gefactureerd = { weg: ur('.ur-pane:not([hidden]) .ur-weg').disabled, markeer: ur('.ur-pane:not([hidden]) .ur-markeer').textContent };
klik(ur('.ur-pane:not([hidden]) .ur-bewerk'));
const toastNa = toastTekst();
const dialoogNa = !!Dialoog.boven();
klik(ur('.ur-pane:not([hidden]) .ur-kopie'));
await wacht(() => dlg() && veld('tijd'));
await wachtTotRustig();
const kopie = { titel: dlg().querySelector('.dlg-titel').textContent, datum: veld('datum').value, tijd: veld('tijd').value, klant: veld('klant').value, tarief: veld('tarief').value };
Dialoog.boven().sluit();
await wachtTotRustig();
g.setFocus(ids.u3);
const niet = { markeer: ur('.ur-pane:not([hidden]) .ur-markeer').disabled, weg: ur('.ur-pane:not([hidden]) .ur-weg').disabled };
return { zoek, klantfilter, gefactureerd, toastNa, dialoogNa, kopie, niet };)",
        R"(
// Adding outside the period, with the filter on "Gefactureerd": the period follows the date,
// the filter falls back to "Alle" and the new row is focused.
klik('#uren [data-filter=gefactureerd]');
const gefiltered = cellen().length;
const qe = s => q('#uren .ur-snel ' + s);
qe('.ur-qdatum').value = '2025-02-03';
qe('.ur-qdatum').dispatchEvent(new Event('change'));
qe('.ur-qtijd').value = '';
klik(qe('.ur-toevoegen'));
const leeg = { hint: ur('.ur-hint').textContent, rood: ur('.ur-hint').classList.contains('err') };
qe('.ur-qtijd').value = 'abc';
klik(qe('.ur-toevoegen'));
const fout = ur('.ur-hint').textContent;
kies(qe('.ur-qklant'), String(ids.a));
await wachtTotRustig();
const voorstel = qe('.ur-qtarief').value;
qe('.ur-qtijd').value = '2:30';
qe('.ur-qoms').value = 'Nieuwe oven <script>';
const n = vragen('uren_lijst').length;
klik(qe('.ur-toevoegen'));
await geladen(n + 1);
const opgeslagen = vragen('uur_opslaan').pop()[1];
const g = Uren.grid();
return { gefiltered, leeg, fout, voorstel, opgeslagen, periode: ur('.ur-periode').textContent, status: localStorage.getItem('ur.status'),
  actief: q('#uren [data-filter].actief').dataset.filter, focus: g.focusedKey, nieuweRij: cellen().map(c => c[8]), toast: toastTekst(),
  lijst: vragen('uren_lijst').pop()[1], tijdVeld: document.activeElement === qe('.ur-qtijd') };)",
        R"(
// Marking by hand, releasing and deleting the new row, each after its question.
const ja = async () => { await wacht(() => dlg() && dlg().querySelector('.bevestig-tekst')); const v = dlg().querySelector('.bevestig-tekst').textContent; klik(dlg().querySelector('.ja')); await wachtTotRustig(); return v; };
const knop = k => ur('.ur-pane:not([hidden]) .ur-' + k);
const id = Uren.grid().focusedKey;
klik(knop('markeer'));
const markeer = { vraag: await ja(), args: vragen('uren_markeren').pop()[1], knop: knop('markeer').textContent, weg: knop('weg').disabled };
klik(knop('markeer'));
const vrij = { vraag: await ja(), args: vragen('uren_markeren').pop()[1], knop: knop('markeer').textContent };
toets(Uren.grid().scroll, 'Delete');
const weg = { vraag: await ja(), args: vragen('uren_verwijderen').pop()[1], toast: toastTekst(), rijen: cellen().length };
// Another session's notices: one quiet reload after a burst, none for other kinds.
q('#uren .ur-qtijd').focus();
q('#uren .ur-qtijd').value = '1:15';
const n = vragen('uren_lijst').length;
for (const soort of ['uren', 'klant', 'factuur', 'uitgave']) document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'events', events: [{ soort }] } }));
await wacht(() => vragen('uren_lijst').length > n);
await wachtTotRustig();
return { idGoed: markeer.args.ids[0] === id && weg.args.ids[0] === id, markeer, vrij, weg, herladen: vragen('uren_lijst').length - n,
  getypt: q('#uren .ur-qtijd').value };)",
        R"(
// Trips: private km are kilometres minus business km.
klik('#uren .ur-vorige');
await wachtTotRustig();
klik('#uren .ur-nu');
await wachtTotRustig();
toets(document.body, 'r', { altKey: true });
await wachtTotRustig();
return { soort: localStorage.getItem('ur.soort'), totalen: kaart(), rij: cellen()[0], kop: alle('#uren .ur-pane:not([hidden]) th').map(t => t.textContent),
  staaf: q('#uren .ur-dagen .ur-kaartkop').textContent };)",
        "@schermafdruk " + afdruk("ritten.png") + " 1500x900",
        R"(
// "alles": arrows off, empty bounds, the bars per year.
kies(ur('.ur-per'), 'alles');
await wachtTotRustig();
const uit = { lijst: vragen('uren_lijst').pop()[1], vorige: ur('.ur-vorige').disabled, volgende: ur('.ur-volgende').disabled,
  periode: ur('.ur-periode').textContent, staven: alle('#uren .ur-staaf .ur-slabel').map(e => e.textContent), per: localStorage.getItem('ur.per') };
toets(document.body, 'u', { altKey: true });
kies(ur('.ur-per'), 'week');
await wachtTotRustig();
return uit;)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Eight steps, two of them screenshots, plus the entry that comes before the steps.
    ASSERT_EQ(r.waarden.size(), 9u) << r.run.uit;
    const SJson& a = r.waarden[1];
    EXPECT_EQ(a["periode"], "Week 11 · 10 maa – 16 maa 2025") << "the first three letters of the month's name";
    // These are the arguments of the latest list request, taken from the log in window.vraag, so
    // this checks what was asked and not merely what the heading shows.
    EXPECT_EQ(a["lijst"], (SJson{{"van", "2025-03-10"}, {"tot", "2025-03-16"}}));
    EXPECT_EQ(a["rijen"], 4);
    // Without a filter the counter is a bare number; as soon as something is hidden it becomes "1
    // van 4", as the next step shows.
    EXPECT_EQ(a["tel"], "4");
    // The four entries divide over the statuses as follows: the oven and the bicycles are open,
    // the brakes are on an invoice, and the introduction is not billable. The three counts add up
    // to the first.
    EXPECT_EQ(a["status"], (SJson{"Alle 4", "Te factureren 2", "Gefactureerd 1", "Niet declarabel 1"}));
    // 3:30 + 1:30 + 1:00 + 2:00 = 8:00, of which 7:00 billable (88 %); 210 + 120 + 160 = 490.
    EXPECT_EQ(a["totalen"], (SJson{"Uren8:00", "Declarabel7:00 (88 %)", "Bedrag€ 490,00", "Te factureren€ 330,00"})) << a;
    // The amount for the first customer is 210 + 42 × 0,23 = 219,66, so hours and trips are added
    // together here even though the hours list is showing. For the second it is 90 minutes at 80,
    // which makes 120.
    EXPECT_EQ(a["open"], (SJson{"<b>Bakkerij</b> & Zn€ 219,66Factureren", "Fietsenmaker Van Dijk€ 120,00Factureren"}))
        << "hours 210 plus the trip's 42 business km at 0,23; the invoiced and the not billable hours are not open";
    // The customer's name contains a b tag. If the name were put into the list as HTML, the
    // selector would find an element; the line above shows that the tag appears as plain text.
    EXPECT_EQ(a["markup"], false);
    // One bar per day from Monday to Sunday. Tuesday adds up two entries, 1:30 + 2:00 = 3:30, and
    // a day without hours keeps its bar but has an empty value, not 0:00.
    EXPECT_EQ(a["staven"], (SJson{"3:30", "3:30", "1:00", "", "", "", ""}));
    // The row is looked up by its description, so the sort order does not matter. The assert comes
    // before the column checks, because they index into the row. Column 12 holds the status and
    // column 13 the invoice number, counted from zero.
    ASSERT_TRUE(a["factuur"].is_array()) << a;
    EXPECT_EQ(a["factuur"][12], "Gefactureerd");
    EXPECT_EQ(a["factuur"][13], r.waarden[1]["factuur"][13]);
    EXPECT_FALSE(a["factuur"][13].get<std::string>().empty()) << "the invoice's number";

    const SJson& b = r.waarden[3];
    // The search is case-insensitive for this word: "oven" finds "Oven onderhoud". The list is
    // filtered in the page after typing, so the step waits for the row count and not for a new
    // request.
    EXPECT_EQ(b["zoek"], "1 van 4");
    EXPECT_EQ(b["klantfilter"]["tel"], "2 van 4");
    // The counts on the status buttons follow the customer filter. This customer has one open and
    // one invoiced entry, and a status without entries keeps its button with a 0.
    EXPECT_EQ(b["klantfilter"]["status"], (SJson{"Alle 2", "Te factureren 1", "Gefactureerd 1", "Niet declarabel 0"}));
    EXPECT_EQ(b["klantfilter"]["gekozen"], true);
    // An entry on an invoice cannot be deleted, and its mark button offers to release it instead.
    // The label of that button therefore depends on the focused row.
    EXPECT_EQ(b["gefactureerd"]["weg"], true);
    EXPECT_EQ(b["gefactureerd"]["markeer"], "Vrijgeven…");
    // The invoice number stands between the brackets and depends on the database, so the beginning
    // and the end of the message are checked separately.
    EXPECT_EQ(b["toastNa"].get<std::string>().rfind("Gefactureerd (", 0), 0u) << b["toastNa"];
    EXPECT_NE(b["toastNa"].get<std::string>().find("): wijzigen kan niet meer."), std::string::npos) << b["toastNa"];
    // Editing stops at the message: no dialog is opened, not even one that is read-only.
    EXPECT_EQ(b["dialoogNa"], false);
    EXPECT_EQ(b["kopie"]["titel"], "Nieuw uur");
    // The copied entry is from 11 March, but the copy takes today's date, and today is the page's
    // clock as TONEN has set it.
    EXPECT_EQ(b["kopie"]["datum"], "2025-03-12");
    // The 120 minutes of the original come back in the form in which a user would type them. The
    // step closes the dialog without saving, so the copy adds no row to the later counts.
    EXPECT_EQ(b["kopie"]["tijd"], "2:00");
    EXPECT_EQ(b["kopie"]["tarief"], "80");
    // A row that is not billable has nothing to invoice, so it cannot be marked, yet nothing holds
    // it either, so it can be deleted.
    EXPECT_EQ(b["niet"]["markeer"], true);
    EXPECT_EQ(b["niet"]["weg"], false);

    // This step begins with the filter on invoiced entries and types a date five weeks before the
    // week on screen. The change event is sent by hand because setting value from a script fires
    // none.
    const SJson& c = r.waarden[4];
    EXPECT_EQ(c["gefiltered"], 1);
    EXPECT_EQ(c["leeg"]["hint"], "Vul een tijd in.");
    // The hint line serves both for help and for errors; the class err is what turns it into an
    // error.
    EXPECT_EQ(c["leeg"]["rood"], true);
    // The quick entry line shows the reader's own message, the same text the first test expects
    // for "abc".
    EXPECT_EQ(c["fout"], "Typ bijvoorbeeld 2,5 of 2:30 of 9-12:30");
    EXPECT_EQ(c["voorstel"], "60") << "the default rate for a customer without one";
    EXPECT_EQ(c["opgeslagen"]["datum"], "2025-02-03");
    // The typed 2:30 is sent as 150 minutes. Times typed as a range go another way, as a begin and
    // an end.
    EXPECT_EQ(c["opgeslagen"]["minuten"], 150);
    EXPECT_EQ(c["opgeslagen"]["tarief"], 60);
    // 3 February 2025 is a Monday, so the period jumps to the week that starts on that day.
    EXPECT_EQ(c["periode"], "Week 6 · 3 feb – 9 feb 2025");
    EXPECT_EQ(c["lijst"], (SJson{{"van", "2025-02-03"}, {"tot", "2025-02-09"}}));
    // The new row is not invoiced and would be hidden by the filter that was on. Both the stored
    // choice and the active button are checked, because the two could drift apart.
    EXPECT_EQ(c["status"], "alle");
    EXPECT_EQ(c["actief"], "alle");
    // The new entry is the only one in that week. Its description contains a script tag, which has
    // to come back literally as the text of column 8.
    EXPECT_EQ(c["nieuweRij"], (SJson{"Nieuwe oven <script>"}));
    // The focused key is the id of the entry. The next step reads it again and uses it to prove
    // that its actions reached this row.
    EXPECT_TRUE(c["focus"].is_number() && c["focus"].get<int>() > 0) << c;
    EXPECT_EQ(c["toast"], "Uur toegevoegd");
    // The cursor returns to the time field after adding, so a series of entries can be typed
    // without the mouse.
    EXPECT_EQ(c["tijdVeld"], true);

    const SJson& m = r.waarden[5];
    // The id is read once at the start and compared with the ids sent by the first and the last
    // action. Marking and releasing each reload the list, so this also shows that the focus
    // survives a reload.
    EXPECT_EQ(m["idGoed"], true);
    // The question names the row by date, duration and customer. It is read from the dialog before
    // the yes button is clicked, because the dialog is gone afterwards.
    EXPECT_EQ(m["markeer"]["vraag"], "“03-02-2025 · 2:30 · <b>Bakkerij</b> & Zn” als gefactureerd markeren, zonder factuur in VELDORIX ZEV "
                                     "(bijvoorbeeld al met de hand gefactureerd)?");
    EXPECT_EQ(m["markeer"]["args"]["gefactureerd"], true);
    EXPECT_EQ(m["markeer"]["args"]["soort"], "uren");
    // After marking by hand the row behaves like one on a real invoice: the button turns into
    // release and deleting is blocked. It has to be released first, which is why the step does so
    // before pressing Delete.
    EXPECT_EQ(m["markeer"]["knop"], "Vrijgeven…");
    EXPECT_EQ(m["markeer"]["weg"], true);
    EXPECT_EQ(m["vrij"]["vraag"], "“03-02-2025 · 2:30 · <b>Bakkerij</b> & Zn” weer vrijgeven? Hij staat dan weer bij “te factureren”.");
    EXPECT_EQ(m["vrij"]["args"]["gefactureerd"], false);
    EXPECT_EQ(m["vrij"]["knop"], "Gefactureerd…");
    EXPECT_EQ(m["weg"]["vraag"], "“03-02-2025 · 2:30 · <b>Bakkerij</b> & Zn” verwijderen?");
    EXPECT_EQ(m["weg"]["toast"], "Verwijderd");
    // The week of February held this one entry, so the list is empty after deleting it.
    EXPECT_EQ(m["weg"]["rijen"], 0);
    // Four notices are sent directly after each other. The step waits for the first new request
    // and then until the page is quiet, so a second reload would still be counted.
    EXPECT_EQ(m["herladen"], 1);
    EXPECT_EQ(m["getypt"], "1:15") << "a quiet reload keeps the line being typed";

    // The step goes one week back and then presses the button for the current week. That lands on
    // the week of 12 March, since the clock is still the one set in the first step, and Alt+R then
    // changes to the trips.
    const SJson& d = r.waarden[6];
    EXPECT_EQ(d["soort"], "ritten");
    // The readings 5000 and 5050 give 50 km. Of these 8 are private, which leaves 42 business km,
    // and 42 × 0,23 = 9,66. Private kilometres are never charged.
    EXPECT_EQ(d["totalen"], (SJson{"Gereden50 km", "Zakelijk42 km", "Privé8 km", "Te factureren€ 9,66"})) << d;
    // The heading and its total are separate elements, so their texts run together without a
    // space, as they do in the lines of the totals card.
    EXPECT_EQ(d["staaf"], "Kilometerstotaal 50 km");

    const SJson& e = r.waarden[8];
    // The same empty bounds that grenzen returns for this period: the request still carries both
    // keys, but with nothing in them.
    EXPECT_EQ(e["lijst"], (SJson{{"van", ""}, {"tot", ""}}));
    // With no beginning and no end there is nothing to go back or forward to, so both arrows are
    // off.
    EXPECT_EQ(e["vorige"], true);
    EXPECT_EQ(e["volgende"], true);
    EXPECT_EQ(e["periode"], "Alle uren en ritten");
    // Instead of days there is one bar per year in which something was recorded; the data lies
    // entirely in 2025.
    EXPECT_EQ(e["staven"], (SJson{"2025"}));
    // The chosen period is stored for a next visit. The step puts the week back afterwards, but
    // reads this value first.
    EXPECT_EQ(e["per"], "alles");
}

// No klokOp is called here: the timer measures real time until the step "@klok 61000" moves the
// page's clock on. Expected dates are therefore worked out in the page and durations are checked
// with some room.
TEST_F(UrenScherm, TimerMetF9OpslaanWeggooienEnAndereVensters) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The trips list is chosen before the timer is stopped, so the test can see that saving brings
    // the hours back into view. The toast is emptied before discarding, otherwise the message of
    // the saved entry would still be there to read.
    auto r = draai({
        DATA + R"(
toonTab('uren');
await geladen(1);
kies(ur('.ur-tklant'), String(ids.a));
ur('.ur-toms').value = 'Oven bijstellen';
toets(document.body, 'F9');
await wacht(() => ur('.ur-timer.ur-loopt'));
await wachtTotRustig();
const loopt = { kop: q('#uren .ur-timer .ur-kaartkop h3').textContent, wie: ur('.ur-twie').textContent, oms: ur('.ur-toms').value,
  start: vragen('uren_timer_start').pop()[1] };
// Saving: hours, today's period, the new entry focused, the toast.
localStorage.setItem('ur.soort', 'ritten');
Uren.toets(new KeyboardEvent('keydown', { key: 'r', altKey: true }));
await wachtTotRustig();
toets(document.body, 'F9');
await wacht(() => !ur('.ur-timer.ur-loopt') && /opgeslagen/.test(toastTekst()));
await wachtTotRustig();
const g = Uren.grid();
const nieuw = g.rows.find(r => r.Omschrijving === 'Oven bijstellen');
return { loopt, toast: toastTekst(), soort: localStorage.getItem('ur.soort'), zichtbaar: !q('#uren .ur-pane[data-soort=uren]').hidden,
  periode: ur('.ur-periode').textContent, vandaag: Uren.periodeNaam('week', (d => d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate()))(new Date())),
  focus: g.focusedKey, nieuw: nieuw ? { id: nieuw.ID, minuten: nieuw.Minuten, klant: nieuw.KlantID } : null };)",
        R"(
// Discarding: no entry, no toast.
const voor = Uren.grid().rows.length;
q('#toast').textContent = '';
toets(document.body, 'F9');
await wacht(() => ur('.ur-timer.ur-loopt'));
await wachtTotRustig();
klik(ur('.ur-weggooien'));
await wacht(() => dlg() && dlg().querySelector('.ja'));
const vraagTekst = dlg().querySelector('.bevestig-tekst').textContent;
klik(dlg().querySelector('.ja'));
await wacht(() => !ur('.ur-timer.ur-loopt'));
await wachtTotRustig();
const weg = { vraag: vraagTekst, toast: toastTekst(), rijen: Uren.grid().rows.length - voor, stop: vragen('uren_timer_stop').pop()[1] };
// A timer started elsewhere under the same name shows at the next load.
await api('uren_timer_start', { klantId: ids.b, projectId: null, medewerkerId: null, omschrijving: 'Elders begonnen' });
const voorLaden = !!ur('.ur-timer.ur-loopt');
await laad();
return { weg, voorLaden, na: { loopt: !!ur('.ur-timer.ur-loopt'), oms: ur('.ur-toms').value, wie: ur('.ur-twie').textContent } };)",
        "@klok 61000",
        "return q('#uren .ur-klok').textContent;",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Four steps plus the entry before them. The third only moves the clock, so the time on the
    // card is in waarden[4].
    ASSERT_EQ(r.waarden.size(), 5u) << r.run.uit;
    const SJson& a = r.waarden[1];
    EXPECT_EQ(a["loopt"]["kop"], "Timer loopt");
    EXPECT_EQ(a["loopt"]["wie"], "<b>Bakkerij</b> & Zn");
    EXPECT_EQ(a["loopt"]["oms"], "Oven bijstellen");
    // The start request already carries the description, so it belongs to the running timer from
    // the beginning and not only to the entry made when it stops.
    EXPECT_EQ(a["loopt"]["start"]["omschrijving"], "Oven bijstellen");
    // One minute is 1/60 of an hour, 0.0167, and is shown as 0,02 after rounding to two decimals.
    EXPECT_EQ(a["toast"], "0,02 uur opgeslagen") << "a timer stopped at once counts one minute";
    // Saving switches the list from trips to hours, because the new entry would otherwise be added
    // out of sight. The stored choice and the visible pane are both checked.
    EXPECT_EQ(a["soort"], "uren");
    EXPECT_EQ(a["zichtbaar"], true);
    // The expected week name is computed in the page from the same clock, so this holds on
    // whatever day the test runs.
    EXPECT_EQ(a["periode"], a["vandaag"]);
    // The script returns null when the row is not in the list. Checking for an object first gives
    // a clear failure before its fields are read.
    ASSERT_TRUE(a["nieuw"].is_object()) << a;
    EXPECT_EQ(a["focus"], a["nieuw"]["id"]);
    EXPECT_EQ(a["nieuw"]["minuten"], 1);
    const SJson& b = r.waarden[2];
    // The question mentions the elapsed time. The text is matched up to the minutes only, because
    // the number of seconds depends on the speed of the machine.
    EXPECT_NE(b["weg"]["vraag"].get<std::string>().find("De timer weggooien? De tijd (0:00:"), std::string::npos) << b;
    // The toast was emptied beforehand, so the empty text shows that discarding reports nothing.
    EXPECT_EQ(b["weg"]["toast"], "");
    EXPECT_EQ(b["weg"]["rijen"], 0);
    // Discarding uses the same stop command as saving; the flag opslaan tells them apart. Without
    // a stop request the timer would still be running at the next load.
    EXPECT_EQ(b["weg"]["stop"]["opslaan"], false);
    // The timer was started through the command itself, past the card, so the page does not know
    // about it until laad asks again. After that the card shows the description and the customer
    // given there.
    EXPECT_EQ(b["voorLaden"], false);
    EXPECT_EQ(b["na"]["loopt"], true);
    EXPECT_EQ(b["na"]["oms"], "Elders begonnen");
    EXPECT_EQ(b["na"]["wie"], "Fietsenmaker Van Dijk");
    // The card's clock runs on the page's timers: a minute and a second later it shows so.
    EXPECT_EQ(r.waarden[4].get<std::string>().rfind("0:01:0", 0), 0u) << r.waarden[4];
}

// Today stays today past midnight. The tab is shown at 23:59:30 on Sunday 16 March 2025 and the
// time typed into its line then; Enter after midnight adds the entry on Monday 17 March, in
// Monday's week. The next morning the line shows the new day as soon as the user comes back
// to it. A date the user chose stays for the next entries, a trip's too; an emptied date is
// today again and follows the clock; the entry dialog opened before midnight and saved after
// it dates the entry on the new day. The page's clock is set forward, not waited for.
TEST_F(UrenScherm, VandaagBlijftVandaagNaMiddernacht) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The steps are collected in a list because typing and pressing Enter add a number of steps
    // that depends on a helper. The script sends one request per save, and the log is kept through
    // the whole test, so a later step finds its own request at the next index of uur_opslaan.
    std::vector<std::string> stappen{R"(
localStorage.setItem('ur.soort', 'uren');
localStorage.setItem('ur.per', 'week');
localStorage.setItem('ur.status', 'alle');
klokOp('2025-03-16T23:59:30');
toonTab('uren');
await geladen(1);
q('#uren .ur-qtijd').focus();
return { datum: q('#uren .ur-qdatum').value, periode: ur('.ur-periode').textContent };)"};
    // The time is typed while the clock still says Sunday evening. The clock then moves past
    // midnight, and only after that is Enter pressed; in another order the line would not be
    // holding a day that has passed.
    for (auto& s : vz::toets::typ_stappen("1:15")) stappen.push_back(std::move(s));
    stappen.push_back("klokOp('2025-03-17T00:00:05');\nreturn vandaag();");
    for (auto& s : vz::toets::toets_stappen("Enter", 13)) stappen.push_back(std::move(s));
    // The position is noted just before the step is added, and its answer is later read at that
    // position plus one. Do the same for a new step, so the expectations do not shift when the
    // typing helpers add more or fewer steps.
    const std::size_t na_middernacht = stappen.size();
    stappen.push_back(R"(
await wacht(() => vragen('uur_opslaan').length === 1);
await geladen(2);
return { opgeslagen: vragen('uur_opslaan')[0][1], datum: q('#uren .ur-qdatum').value, periode: ur('.ur-periode').textContent,
  rij: cellen().map(c => c[0]), tijdVeld: document.activeElement === q('#uren .ur-qtijd') };)");
    const std::size_t ochtend = stappen.size();
    // The focus goes to the grid first. The time field had it after the previous entry, and
    // focusing a field that already has the focus fires no event, so the line would not notice
    // that the user came back.
    stappen.push_back(R"(
Uren.grid().scroll.focus();
klokOp('2025-03-18T08:00:00');
const voor = q('#uren .ur-qdatum').value;
q('#uren .ur-qtijd').focus();
return { voor, na: q('#uren .ur-qdatum').value };)");
    const std::size_t gekozen = stappen.size();
    // The chosen date, 12 March, differs from the 18th on the clock, so today's date cannot pass
    // for it by accident. Switching to trips draws another entry line, which must take over the
    // same date.
    stappen.push_back(R"(
kies(q('#uren .ur-qdatum'), '2025-03-12');
typ(q('#uren .ur-qtijd'), '0:30');
klik(q('#uren .ur-toevoegen'));
await wacht(() => vragen('uur_opslaan').length === 2);
await wachtTotRustig();
const uren = { datum: vragen('uur_opslaan')[1][1].datum, veld: q('#uren .ur-qdatum').value };
toets(document.body, 'r', { altKey: true });
await wachtTotRustig();
const rit = { veld: q('#uren .ur-qdatum').value };
typ(q('#uren .ur-qkm'), '12');
klik(q('#uren .ur-toevoegen'));
await wacht(() => vragen('rit_opslaan').length === 1);
await wachtTotRustig();
rit.datum = vragen('rit_opslaan')[0][1].datum;
return { uren, rit };)");
    const std::size_t leeg = stappen.size();
    // The date is emptied while the trips are shown, and the switch to hours then draws the line
    // again with today's date. The clock moves on after that, so the date sent can be told apart
    // from the date that was on screen.
    stappen.push_back(R"(
kies(q('#uren .ur-qdatum'), '');
toets(document.body, 'u', { altKey: true });
await wachtTotRustig();
const getoond = q('#uren .ur-qdatum').value;
klokOp('2025-03-19T00:00:05');
typ(q('#uren .ur-qtijd'), '2');
klik(q('#uren .ur-toevoegen'));
await wacht(() => vragen('uur_opslaan').length === 3);
await wachtTotRustig();
return { getoond, datum: vragen('uur_opslaan')[2][1].datum, na: q('#uren .ur-qdatum').value };)");
    const std::size_t dialoog = stappen.size();
    // Opening, typing and saving happen around a midnight of their own, between the 19th and the
    // 20th. The date in the dialog is read before the clock moves and is not touched by the
    // script, so it still counts as today.
    stappen.push_back(R"(
klokOp('2025-03-19T23:59:55');
Uren.invoerDialoog('uur', null, null);
await wacht(() => dlg() && veld('tijd'));
await wachtTotRustig();
const getoond = veld('datum').value;
typ(veld('tijd'), '1');
klokOp('2025-03-20T00:00:03');
klik(dlg().querySelector('.ur-opslaan'));
await wacht(() => vragen('uur_opslaan').length === 4);
await wachtTotRustig();
return { getoond, datum: vragen('uur_opslaan')[3][1].datum, periode: ur('.ur-periode').textContent };)");
    stappen.push_back("@schermafdruk " + afdruk("uren-middernacht.png") + " 1500x900");
    auto r = draai(stappen);
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // The number of answers is derived from the list, not written as a figure, for the same reason
    // as the noted positions.
    ASSERT_EQ(r.waarden.size(), stappen.size() + 1) << r.run.uit;
    const SJson& voor = r.waarden[1];
    EXPECT_EQ(voor["datum"], "2025-03-16") << "the line shows the day it is when the tab is first shown";
    // 16 March 2025 is the Sunday that closes week 11, so one second past midnight is a new day
    // and a new week at once.
    EXPECT_EQ(voor["periode"], "Week 11 · 10 maa – 16 maa 2025");
    const SJson& a = r.waarden[na_middernacht + 1];
    EXPECT_EQ(a["opgeslagen"]["datum"], "2025-03-17") << a;
    // 1:15 is 60 + 15 = 75 minutes: the text typed before midnight is kept while the date moves
    // on.
    EXPECT_EQ(a["opgeslagen"]["minuten"], 75);
    EXPECT_EQ(a["datum"], "2025-03-17") << "the line drawn again shows the new day";
    // The period follows the new entry into week 12. Had it stayed on week 11, the entry just
    // added would not be in the list.
    EXPECT_EQ(a["periode"], "Week 12 · 17 maa – 23 maa 2025");
    // The week that has just begun holds this one entry, so the date column has one value.
    EXPECT_EQ(a["rij"], (SJson{"17-03-2025"}));
    EXPECT_EQ(a["tijdVeld"], true);
    const SJson& o = r.waarden[ochtend + 1];
    // Before the focus comes back the line still shows the previous day: it changes on returning
    // to it, not by itself when the clock moves.
    EXPECT_EQ(o["voor"], "2025-03-17");
    EXPECT_EQ(o["na"], "2025-03-18") << "coming back to the line shows today";
    const SJson& g = r.waarden[gekozen + 1];
    // The request and the field are checked separately: the first shows what was stored, the
    // second what the next entry would get.
    EXPECT_EQ(g["uren"]["datum"], "2025-03-12");
    EXPECT_EQ(g["uren"]["veld"], "2025-03-12") << "a chosen date stays for the next entry";
    EXPECT_EQ(g["rit"]["veld"], "2025-03-12") << "and for a trip";
    EXPECT_EQ(g["rit"]["datum"], "2025-03-12");
    const SJson& l = r.waarden[leeg + 1];
    EXPECT_EQ(l["getoond"], "2025-03-18") << "an emptied date is today";
    EXPECT_EQ(l["datum"], "2025-03-19") << "and today moves on with the clock";
    // After saving, the line shows the new day, so the emptied date has not turned into a fixed
    // choice of the 18th.
    EXPECT_EQ(l["na"], "2025-03-19");
    const SJson& d = r.waarden[dialoog + 1];
    EXPECT_EQ(d["getoond"], "2025-03-19");
    EXPECT_EQ(d["datum"], "2025-03-20") << "the dialog opened before midnight dates the entry on the day it is saved";
    // 20 March is in the same week as the 17th, so the period stays on week 12.
    EXPECT_EQ(d["periode"], "Week 12 · 17 maa – 23 maa 2025");
}

// Covers the entry dialog for hours and for trips. The common rule is that a value the page
// proposes gives way to a better proposal, while a value typed by the user is left alone; this is
// tried on the rate, the start reading and the kilometres.
TEST_F(UrenScherm, InvoerdialoogTariefStandenEnZakelijk) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The rate is fetched after a choice in the dialog, so wachtTarief waits until both the amount
    // and the line naming its source are right. The order 60, 80, 75 covers the default, the
    // customer and the employee; if one of them does not arrive, the step fails there.
    auto r = draai({
        DATA + TONEN + R"(
const hint = () => dlg().querySelector('.ur-bron').textContent;
const wachtTarief = async (w, h) => { await wacht(() => veld('tarief').value === w && hint() === h); await wachtTotRustig(); };
Uren.invoerDialoog('uur', null, null);
await wacht(() => dlg() && veld('tarief'));
await wachtTarief('60', 'Standaardtarief (Instellingen)');
const uit = { titel: dlg().querySelector('.dlg-titel').textContent, focus: document.activeElement === veld('tijd') };
kies(veld('klant'), String(ids.b));
await wachtTarief('80', 'Tarief van de klant');
kies(veld('klant'), '');
kies(veld('medewerker'), String(ids.mw));
await wachtTarief('75', 'Tarief van de medewerker');
typ(veld('tarief'), '95');
uit.eigen = hint();
kies(veld('klant'), String(ids.b));
await wachtTotRustig();
kies(veld('medewerker'), '');
await wachtTotRustig();
uit.na = { tarief: veld('tarief').value, hint: hint(), vragen: vragen('uren_tarief').length };
// Saving with a time that is no time keeps the dialog open with the message.
veld('tijd').value = '25:00-26';
klik(dlg().querySelector('.ur-opslaan'));
await wachtTotRustig();
uit.fout = dlg().querySelector('.dlg-fout').textContent;
Dialoog.boven().sluit();
await wachtTotRustig();
uit.dicht = Uren.dialoogOpen();
return uit;)",
        R"(
// A new trip: the plate of the latest trip, its highest end reading as start, readings give km.
toets(document.body, 'r', { altKey: true });
await wachtTotRustig();
toets(document.body, 'Insert');
await wacht(() => dlg() && veld('kenteken'));
await wachtTotRustig();
const uit = { titel: dlg().querySelector('.dlg-titel').textContent, kenteken: veld('kenteken').value, begin: veld('beginStand').value,
  van: veld('van').value, focus: document.activeElement === veld('klant') };
typ(veld('beginStand'), '1000');
typ(veld('eindStand'), '1042');
uit.km = veld('kilometers').value;
typ(veld('eindStand'), '990');
uit.kmNaLager = veld('kilometers').value;
typ(veld('eindStand'), '1042');
typ(veld('kenteken'), 'xx-999-z');
uit.beginNaKenteken = veld('beginStand').value;
// A customer brings its address; typed kilometres stay.
kies(veld('klant'), String(ids.a));
await wachtTotRustig();
uit.adres = { naar: veld('naar').value, km: veld('kilometers').value, opties: [...veld('adres').options].map(o => o.textContent), uit: veld('adres').disabled };
klik(veld('zakelijk'));
uit.zakelijkUit = { decl: veld('declarabel').checked, dicht: veld('declarabel').disabled };
klik(veld('zakelijk'));
uit.zakelijkAan = { decl: veld('declarabel').checked, dicht: veld('declarabel').disabled };
window.uit = uit;
return uit;)",
        "@schermafdruk " + afdruk("rit_dialoog.png") + " 1500x900",
        R"(
const uit = window.uit;
const keuzes = vragen('uren_keuzes').length;
dlg().dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true, cancelable: true }));
await wacht(() => !Uren.dialoogOpen());
await wachtTotRustig();
uit.opgeslagen = vragen('rit_opslaan').pop()[1];
uit.klantIsA = uit.opgeslagen.klantId === ids.a;
uit.toast = toastTekst();
uit.keuzesOpnieuw = vragen('uren_keuzes').length - keuzes;
uit.focus2 = Uren.grid().focusedKey !== null;
// The next new trip starts from the new plate's highest reading.
toets(document.body, 'Insert');
await wacht(() => dlg() && veld('kenteken'));
await wachtTotRustig();
uit.volgende = { kenteken: veld('kenteken').value, begin: veld('beginStand').value };
typ(veld('kenteken'), 'AB-123-C');
uit.volgende.anderKenteken = veld('beginStand').value;
Dialoog.boven().sluit();
await wachtTotRustig();
return uit;)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 5u) << r.run.uit;
    const SJson& a = r.waarden[1];
    EXPECT_EQ(a["titel"], "Nieuw uur");
    EXPECT_EQ(a["focus"], true);
    // The source line changes as soon as something is typed in the rate, so the user can see that
    // the customer's or the employee's rate no longer applies.
    EXPECT_EQ(a["eigen"], "Eigen tarief voor dit uur");
    EXPECT_EQ(a["na"]["tarief"], "95") << "a rate typed by hand survives other choices";
    EXPECT_EQ(a["na"]["hint"], "Eigen tarief voor dit uur");
    // Hour 25 does not exist, so the reader refuses the range and the dialog shows its message. It
    // stays open and has to be closed by the script.
    EXPECT_EQ(a["fout"], "Geen geldige tijd");
    EXPECT_EQ(a["dicht"], false);
    // The second step puts its result on window.uit and the last step adds to the same object, so
    // this one answer holds the findings of both. The screenshot between them shows the filled-in
    // dialog before it is saved.
    const SJson& b = r.waarden[4];
    EXPECT_EQ(b["titel"], "Nieuwe rit");
    // Plate and start reading come from the trip in DATA, which ended at 5050, and the departure
    // address from the settings. The customer is left empty and gets the focus, because it is the
    // first thing to fill in.
    EXPECT_EQ(b["kenteken"], "AB-123-C");
    EXPECT_EQ(b["begin"], "5050");
    EXPECT_EQ(b["van"], "Kerkplein 2, Zeist");
    EXPECT_EQ(b["focus"], true);
    // 1042 − 1000 = 42: the kilometres are filled in from the two readings while the user types.
    EXPECT_EQ(b["km"], "42");
    EXPECT_EQ(b["kmNaLager"], "42") << "an end reading below the start leaves the kilometres alone";
    // Another plate normally brings its own highest reading as the start, as the last step shows.
    // Here the 1000 was typed, so it is not replaced.
    EXPECT_EQ(b["beginNaKenteken"], "1000") << "a start reading typed by the user stays";
    // The destination is put together from the customer's location: street, postcode and town. The
    // list of addresses shows the same text with the name of the location in front.
    EXPECT_EQ(b["adres"]["naar"], "Dorpsstraat 1, 1234 AB Utrecht");
    EXPECT_EQ(b["adres"]["km"], "42");
    EXPECT_EQ(b["adres"]["opties"], (SJson{"Winkel: Dorpsstraat 1, 1234 AB Utrecht"}));
    EXPECT_EQ(b["adres"]["uit"], false);
    // A trip that is not for business cannot be charged, so the billable box is cleared and locked
    // together.
    EXPECT_EQ(b["zakelijkUit"], (SJson{{"decl", false}, {"dicht", true}}));
    // Turning business on again unlocks the billable box but does not tick it: the user has to
    // choose that again. This is why the saved trip below is business and yet not billable.
    EXPECT_EQ(b["zakelijkAan"], (SJson{{"decl", false}, {"dicht", false}}));
    // The trip is saved with Ctrl+S sent to the dialog, not with the button, and these are the
    // arguments of that request.
    const SJson& o = b["opgeslagen"];
    // A null id tells the command to make a new trip and not to change an existing one.
    EXPECT_TRUE(o["id"].is_null());
    EXPECT_EQ(o["datum"], "2025-03-12");
    EXPECT_EQ(o["beginStand"], 1000);
    EXPECT_EQ(o["eindStand"], 1042);
    EXPECT_EQ(o["kilometers"], 42);
    // The plate is sent as typed, in small letters. The capitals seen in the next dialog come from
    // what was stored.
    EXPECT_EQ(o["kenteken"], "xx-999-z");
    EXPECT_EQ(o["declarabel"], false);
    EXPECT_EQ(o["zakelijk"], true);
    // The comparison is made in the page, where the customer's id is known; the test itself does
    // not have it.
    EXPECT_EQ(b["klantIsA"], true);
    EXPECT_EQ(b["toast"], "Opgeslagen");
    EXPECT_EQ(b["keuzesOpnieuw"], 1) << "a saved trip changes the plates and readings";
    EXPECT_EQ(b["focus2"], true);
    EXPECT_EQ(b["volgende"]["kenteken"], "XX-999-Z") << "the plate as the trip stored it";
    // The trip just saved ended at 1042, so that is the highest reading for this plate and the
    // start of the next trip.
    EXPECT_EQ(b["volgende"]["begin"], "1042");
    // This time the start reading was proposed and not typed, so changing the plate replaces it
    // with 5050, the highest of the other vehicle.
    EXPECT_EQ(b["volgende"]["anderKenteken"], "5050");
}

// Follows the hours from the open list to an invoice and back. Closing the new invoice without
// keeping it must free the hours and the trip, and the second step depends on that: it marks them
// by hand to reach an empty list.
TEST_F(UrenScherm, FacturerenNaarDeFactuurEnTerug) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The focus is taken off the grid before the dialog is opened, because a focused row could
    // decide which customer is chosen. The dialog fills itself afterwards, so the steps wait until
    // its loading element is gone before reading the rows.
    auto r = draai({
        DATA + TONEN + R"(
Uren.grid().setFocus(null);
klik('#uren .ur-factureren');
await wacht(() => dlg() && dlg().classList.contains('ur-factdlg') && !dlg().querySelector('.ur-ophalen'));
await wachtTotRustig();
const maak = () => dlg().querySelector('.ur-maak');
const uit = {
  klant: dlg().querySelector('.ur-fklantkeuze').value === String(ids.a), opties: [...dlg().querySelectorAll('.ur-fklantkeuze option')].map(o => sp(o.textContent)),
  groep: dlg().querySelector('.ur-groeperen .actief').dataset.groep, samen: sp(dlg().querySelector('.ur-fteller').textContent),
  bedrag: sp(dlg().querySelector('.ur-fbedrag').textContent), maak: maak().disabled,
  uren: [...dlg().querySelectorAll('table[data-soort=u] tbody tr')].map(tr => [...tr.cells].slice(1).map(c => sp(c.textContent))),
  ritten: [...dlg().querySelectorAll('table[data-soort=r] tbody tr')].map(tr => [...tr.cells].slice(1).map(c => sp(c.textContent))),
};
const alleKiezen = () => { for (const s of ['u', 'r']) klik(dlg().querySelector('table[data-soort=' + s + '] .ur-falle')); };
alleKiezen();
uit.niets = { maak: maak().disabled, samen: sp(dlg().querySelector('.ur-fteller').textContent), doorgestreept: dlg().querySelectorAll('tr.ur-uit').length };
alleKiezen();
klik(dlg().querySelector('[data-groep=dag]'));
uit.alles = maak().disabled;
klik(maak());
await wacht(() => window.Factuur && Factuur._staat.ed && !Factuur._staat.bezig);
await wachtTotRustig();
uit.gemaakt = vragen('uren_factureren').pop()[1];
await wacht(() => !alle('#uren .ur-openregel').some(e => e.textContent.includes('Bakkerij')));
uit.openNa = alle('#uren .ur-openregel').map(e => e.dataset.klant);
// Throwing the new invoice away frees the hours again.
Factuur.sluit();
await wacht(() => alle('#uren .ur-openregel').some(e => e.textContent.includes('Bakkerij')));
await wachtTotRustig();
uit.openTerug = alle('#uren .ur-openregel').map(e => sp(e.textContent));
uit.nogOpen = (await api('uren_open', { klantId: ids.a })).uren.rows.length;
return uit;)",
        R"(
// With a customer filter the dialog opens on that customer; an empty list opens nothing.
kies(ur('.ur-fklant'), String(ids.b));
Uren.grid().setFocus(null);
klik('#uren .ur-factureren');
await wacht(() => dlg() && dlg().classList.contains('ur-factdlg') && !dlg().querySelector('.ur-ophalen'));
await wachtTotRustig();
const klantB = dlg().querySelector('.ur-fklantkeuze').value === String(ids.b);
Dialoog.boven().sluit();
await wachtTotRustig();
kies(ur('.ur-fklant'), '');
await api('uren_markeren', { soort: 'uren', ids: [ids.u1, ids.u2], gefactureerd: true });
await api('uren_markeren', { soort: 'ritten', ids: [ids.r1], gefactureerd: true });
await laad();
klik('#uren .ur-factureren');
await wachtTotRustig();
return { klant: klantB, leeg: toastTekst(), open: !!Dialoog.boven(), kaart: ur('.ur-open .ur-alles').textContent };)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 3u) << r.run.uit;
    const SJson& a = r.waarden[1];
    EXPECT_EQ(a["klant"], true) << "no row, no filter: the customer with the highest open amount";
    EXPECT_EQ(a["opties"], (SJson{"<b>Bakkerij</b> & Zn – € 219,66", "Fietsenmaker Van Dijk – € 120,00"}));
    EXPECT_EQ(a["groep"], "regel");
    // One entry of 3:30 and one trip, so 2 chosen, 210 / 60 = 3,5 hours and the 42 business km.
    // Both are ticked from the start.
    EXPECT_EQ(a["samen"], "2 gekozen · 3,5 uur · 42 km");
    // 210,00 + 9,66 = 219,66, the same figure as in the list of customers above.
    EXPECT_EQ(a["bedrag"], "€ 219,66 excl. btw");
    EXPECT_EQ(a["maak"], false);
    // The first cell, with the tick box, is left out. The hour of 12 March for this customer is
    // missing because it is not billable and so is not offered.
    EXPECT_EQ(a["uren"], (SJson{{"10-03-2025", "Oven onderhoud", "", "3:30", "€ 60,00", "€ 210,00"}}));
    EXPECT_EQ(a["ritten"], (SJson{{"10-03-2025", "Kerkplein 2, Zeist → Dorpsstraat 1, Utrecht", "", "42", "€ 0,23", "€ 9,66"}}));
    // The box in the heading of each table clears its rows and, clicked again, ticks them all.
    // Cleared rows stay in the table but are struck through, and the counter drops the hours and
    // kilometres altogether.
    EXPECT_EQ(a["niets"]["maak"], true) << "nothing chosen, no invoice";
    EXPECT_EQ(a["niets"]["samen"], "0 gekozen");
    EXPECT_EQ(a["niets"]["doorgestreept"], 2);
    EXPECT_EQ(a["alles"], false);
    // The grouping was changed from line to day just before the click, so this shows that the
    // choice in the dialog goes into the request and not the one from the settings.
    const SJson& g = a["gemaakt"];
    EXPECT_EQ(g["groeperen"], "dag");
    EXPECT_EQ(g["uren"].size(), 1u);
    EXPECT_EQ(g["ritten"].size(), 1u);
    // The step first waited until this customer had left the open list, so finding it here again
    // means that it came back when the invoice was closed. The amount is complete, so the trip was
    // freed along with the hours.
    EXPECT_EQ(a["openTerug"][0], "<b>Bakkerij</b> & Zn€ 219,66Factureren");
    // Asked from the command itself and not read from the screen: one open hour entry is left for
    // this customer, as before the invoice.
    EXPECT_EQ(a["nogOpen"], 1);
    const SJson& b = r.waarden[2];
    EXPECT_EQ(b["klant"], true) << "the customer filter chooses";
    // The two open entries and the trip have been marked by then, and the remaining hour is not
    // billable, so no customer has anything left to invoice. The button answers with a message and
    // does not open an empty dialog.
    EXPECT_EQ(b["leeg"], "Er is niets te factureren: geen declarabele uren of ritten met een klant die nog open staan.");
    EXPECT_EQ(b["open"], false);
    EXPECT_EQ(b["kaart"], "Alles is gefactureerd.");
}

// Goes through the four sheets of the settings dialog in one session. The dialog stays open while
// sheets are saved, and the tab behind it is reloaded when it is closed.
TEST_F(UrenScherm, InstellingenBladenBewarenEnVerwijderen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The first step answers no more than true; its findings wait on window.uit while the
    // screenshot is made, and the last step completes and returns them. That is why waarden[3] is
    // read below.
    auto r = draai({
        DATA + TONEN + R"(
const melding = () => ({ tekst: dlg().querySelector('.ur-melding').textContent, goed: dlg().querySelector('.ur-melding').classList.contains('ur-goed') });
const blad = async k => { klik(dlg().querySelector('[data-blad=' + k + ']')); await wachtTotRustig(); };
const ja = async () => { await wacht(() => dlg() && dlg().querySelector('.bevestig-tekst')); const v = dlg().querySelector('.bevestig-tekst').textContent; klik(dlg().querySelector('.ja')); await wachtTotRustig(); return v; };
klik('#uren .ur-instellingen');
await wacht(() => dlg() && dlg().classList.contains('ur-instdlg'));
await wachtTotRustig();
const uit = { blad: dlg().querySelector('.ur-ilijf').dataset.blad, uur: veld('uurTarief').value, km: veld('kmTarief').value,
  vertrek: veld('vertrekAdres').value, afronden: [...veld('afronden').options].map(o => o.textContent) };
typ(veld('uurTarief'), '65,50');
klik(dlg().querySelector('.ur-iopslaan'));
await wachtTotRustig();
uit.algemeen = { melding: melding(), opgeslagen: vragen('uren_instellingen_opslaan').pop()[1] };
await blad('medewerkers');
typ(veld('naam'), ' Piet ');
typ(veld('uurTarief'), 'veel');
klik(dlg().querySelector('.ur-iopslaan'));
await wachtTotRustig();
uit.fout = { ...melding(), naam: veld('naam').value, uur: veld('uurTarief').value };
typ(veld('uurTarief'), '70');
klik(dlg().querySelector('.ur-iopslaan'));
await wachtTotRustig();
uit.piet = { melding: melding(), rijen: [...dlg().querySelectorAll('.ur-tabel tbody tr')].map(tr => sp(tr.cells[0].textContent + '|' + tr.cells[1].textContent + '|' + tr.cells[3].textContent)) };
const piet = dlg().querySelectorAll('.ur-tabel tbody tr')[0];
klik(piet.querySelector('.ur-wis'));
uit.pietWeg = { vraag: await ja(), melding: melding(), rijen: dlg().querySelectorAll('.ur-tabel tbody tr').length };
await blad('klanten');
uit.klanten = [...dlg().querySelectorAll('.ur-tabel tbody tr')].map(tr => sp(tr.cells[0].textContent + '|' + tr.cells[1].textContent + '|' + tr.cells[2].textContent));
klik(dlg().querySelector('.ur-iopslaan'));
await wachtTotRustig();
uit.zonderKlant = melding();
klik(dlg().querySelector('.ur-tabel .ur-wis'));
uit.tariefWeg = { vraag: await ja(), args: vragen('klanttarief_opslaan').pop()[1], rijen: dlg().querySelectorAll('.ur-tabel tbody tr').length,
  leeg: dlg().querySelector('.ur-ilijf p:last-child').textContent };
await blad('projecten');
typ(veld('naam'), 'Nieuwe winkel');
kies(veld('klant'), String(ids.a));
typ(veld('uurTarief'), '90');
klik(dlg().querySelector('.ur-iopslaan'));
await wachtTotRustig();
window.uit = uit;
return true;)",
        "@schermafdruk " + afdruk("instellingen.png") + " 1500x900",
        R"(
const uit = window.uit;
const melding = () => ({ tekst: dlg().querySelector('.ur-melding').textContent, goed: dlg().querySelector('.ur-melding').classList.contains('ur-goed') });
uit.project = { melding: melding(), rij: [...dlg().querySelectorAll('.ur-tabel tbody tr')].map(tr => [...tr.cells].slice(0, 4).map(c => sp(c.textContent))) };
const n = vragen('uren_lijst').length;
klik(dlg().querySelector('.dlg-f .btn'));
await geladen(n + 1);
uit.herladen = vragen('uren_lijst').length - n;
// The sheet used last comes back.
klik('#uren .ur-instellingen');
await wacht(() => dlg() && dlg().classList.contains('ur-instdlg'));
await wachtTotRustig();
uit.weer = dlg().querySelector('.ur-ilijf').dataset.blad;
Dialoog.boven().sluit();
await wachtTotRustig();
return uit;)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 4u) << r.run.uit;
    const SJson& a = r.waarden[3];
    EXPECT_EQ(a["blad"], "algemeen");
    // The fields show what DATA saved, written the Dutch way: 0.23 appears as 0,23 and a whole
    // rate has no decimals.
    EXPECT_EQ(a["uur"], "60");
    EXPECT_EQ(a["km"], "0,23");
    EXPECT_EQ(a["vertrek"], "Kerkplein 2, Zeist");
    EXPECT_EQ(a["afronden"][0], "hele minuten");
    EXPECT_EQ(a["afronden"][4], "15 minuten (naar boven)");
    EXPECT_EQ(a["algemeen"]["melding"], (SJson{{"goed", true}, {"tekst", "Opgeslagen"}}));
    // 65,50 was typed and the number 65.5 is sent. The fields that were not touched go along with
    // it, so the rounding stays 1 and the empty VAT rate stays null.
    EXPECT_EQ(a["algemeen"]["opgeslagen"]["uurTarief"], 65.5);
    EXPECT_EQ(a["algemeen"]["opgeslagen"]["afronden"], 1);
    EXPECT_TRUE(a["algemeen"]["opgeslagen"]["btw"].is_null());
    // "veel" is not a number, so nothing is saved. The name still has its spaces, which shows that
    // the form was not drawn again from cleaned values.
    EXPECT_EQ(a["fout"], (SJson{{"goed", false}, {"tekst", "Een tarief is geen bedrag."}, {"naam", " Piet "}, {"uur", "veel"}}))
        << "a refused form keeps what was typed";
    // With a valid rate the same form is accepted, and the spaces around the name are gone in the
    // message and in the list.
    EXPECT_EQ(a["piet"]["melding"], (SJson{{"goed", true}, {"tekst", "Piet opgeslagen"}}));
    // Piet was added after Sanne but stands above her. The script deletes the first row as Piet's,
    // so it relies on this order.
    EXPECT_EQ(a["piet"]["rijen"], (SJson{"Piet|€ 70,00|✓", "Sanne|€ 75,00|✓"}));
    EXPECT_EQ(a["pietWeg"]["vraag"], "Medewerker “Piet” verwijderen?");
    EXPECT_EQ(a["pietWeg"]["rijen"], 1);
    // Only a customer with a rate of its own is listed, and a missing kilometre rate is shown as a
    // dash. The other customer falls back on the general rate.
    EXPECT_EQ(a["klanten"], (SJson{"Fietsenmaker Van Dijk|€ 80,00|–"}));
    EXPECT_EQ(a["zonderKlant"], (SJson{{"goed", false}, {"tekst", "Kies een klant."}}));
    // A customer's rate is removed by saving it with both rates empty; there is no separate
    // command for it. The customer itself is not touched.
    EXPECT_EQ(a["tariefWeg"]["vraag"], "Het eigen tarief van Fietsenmaker Van Dijk verwijderen?");
    EXPECT_TRUE(a["tariefWeg"]["args"]["uurTarief"].is_null());
    EXPECT_TRUE(a["tariefWeg"]["args"]["kmTarief"].is_null());
    EXPECT_EQ(a["tariefWeg"]["rijen"], 0);
    EXPECT_EQ(a["tariefWeg"]["leeg"], "Nog geen klanten met een eigen tarief.");
    EXPECT_EQ(a["project"]["melding"], (SJson{{"goed", true}, {"tekst", "Nieuwe winkel opgeslagen"}}));
    // A project made here gets the status "Lopend" without the user choosing one, and the
    // customer's name is again plain text.
    EXPECT_EQ(a["project"]["rij"], (SJson{{"Nieuwe winkel", "<b>Bakkerij</b> & Zn", "Lopend", "€ 90,00"}}));
    // Several sheets were saved, but the counting starts just before the close button is clicked,
    // and closing causes one reload of the list.
    EXPECT_EQ(a["herladen"], 1);
    EXPECT_EQ(a["weer"], "projecten");
}

// Looks at the overview twice: first as the HTML the page makes, where groups and totals can be
// read cell by cell, and then as the PDF files that come out, for their names, page count and
// orientation.
TEST_F(UrenScherm, PdfOverzichtVanUrenEnRitten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    // The button is disabled while a PDF is being made, so the step waits until it is enabled
    // again before going on. The hours are printed with the button and the trips with Ctrl+P, so
    // both ways are covered.
    auto r = draai({
        DATA + TONEN + R"(
const html = Uren.pdfHtml().html;
const doc = new DOMParser().parseFromString(html, 'text/html');
const uit = {
  csp: doc.querySelector('meta[http-equiv="Content-Security-Policy"]').content, taal: doc.documentElement.lang,
  markup: !!doc.querySelector('td b, td script'), groepen: [...doc.querySelectorAll('tr.g')].map(tr => tr.textContent),
  totalen: [...doc.querySelectorAll('tr.t')].map(tr => [...tr.cells].map(c => sp(c.textContent))),
  sub: sp(doc.querySelector('.sub').textContent),
};
klik('#uren .ur-pdf');
await wacht(() => vragen('uren_lijst').length && !ur('.ur-pdf').disabled);
await wachtTotRustig();
toets(document.body, 'r', { altKey: true });
await wachtTotRustig();
const rit = new DOMParser().parseFromString(Uren.pdfHtml().html, 'text/html');
uit.rit = [...rit.querySelectorAll('tbody tr:not(.g):not(.t)')].map(tr => [...tr.cells].map(c => sp(c.textContent)));
uit.ritKop = [...rit.querySelectorAll('th')].map(c => c.textContent);
toets(document.body, 'p', { ctrlKey: true });
await wachtTotRustig();
await wacht(() => !ur('.ur-pdf').disabled);
// An empty list makes no PDF.
typ(ur('.ur-pane:not([hidden]) .ur-zoek'), 'bestaat niet');
await wacht(() => cellen().length === 0);
klik('#uren .ur-pdf');
uit.leeg = toastTekst();
uit.status = q('#status').textContent;
return uit;)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    const SJson& a = r.waarden[1];
    // The policy forbids loading or running anything and allows nothing but inline styles, so the
    // overview has to carry its whole layout within itself.
    EXPECT_EQ(a["csp"], "default-src 'none'; style-src 'unsafe-inline'");
    EXPECT_EQ(a["taal"], "nl");
    EXPECT_EQ(a["markup"], false) << "names and descriptions are text in the overview";
    EXPECT_EQ(a["groepen"], (SJson{"<b>Bakkerij</b> & Zn", "Fietsenmaker Van Dijk"}));
    // Two customers and the grand total, each in a row of its own; the assert protects the
    // indexing on the next lines.
    ASSERT_EQ(a["totalen"].size(), 3u) << a;
    // 3:30 + 1:00 = 4:30 hours, but 210 euros: the hour that is not billable counts as time and
    // not as money.
    EXPECT_EQ(a["totalen"][0], (SJson{"Totaal <b>Bakkerij</b> & Zn", "4:30", "", "€ 210,00"}));
    // 1:30 + 2:00 = 3:30 and 120 + 160 = 280. The invoiced entry is included, because the overview
    // prints what the list shows and the filter is on all.
    EXPECT_EQ(a["totalen"][1], (SJson{"Totaal Fietsenmaker Van Dijk", "3:30", "", "€ 280,00"}));
    EXPECT_EQ(a["totalen"][2], (SJson{"Totaal", "8:00", "", "€ 490,00"}));
    // The print date is taken from the page's clock, which TONEN has set to 12 March.
    EXPECT_EQ(a["sub"], "Week 11 · 10 maa – 16 maa 2025 · Alle · afgedrukt 12-03-2025");
    // The kilometres printed are the 42 for business, with the 8 private ones in the next column,
    // so the two add up to the difference between the readings. A return trip is noted behind the
    // destination.
    EXPECT_EQ(a["rit"], (SJson{{"10-03-2025", "Kerkplein 2, Zeist", "Dorpsstraat 1, Utrecht (retour)", "", "5000", "5050", "42", "8", "€ 9,66"}}));
    EXPECT_EQ(a["ritKop"][7], "Privé");
    // A search that matches nothing empties the list, and the button then shows a message instead
    // of starting on a PDF.
    EXPECT_EQ(a["leeg"], "Er staat niets in de lijst.");
    EXPECT_EQ(a["status"], "");

    // The hours were printed first and the trips second, so the order in this list is the order of
    // the files. Exactly two also means that the attempt on an empty list produced none.
    const auto pdfs = geopend();
    ASSERT_EQ(pdfs.size(), 2u);
    EXPECT_NE(pdfs[0].find("Urenoverzicht Week 11"), std::string::npos) << pdfs[0];
    EXPECT_NE(pdfs[1].find("Rittenregistratie Week 11"), std::string::npos) << pdfs[1];
    const auto tekst = [](const std::string& pad) { return vz::test::opdracht_uitvoer("pdftotext -layout '" + pad + "' -"); };
    // pdfinfo gives the page size as width x height in points. Wider than high is "liggend"; if
    // the line is not found the answer is "?", which matches neither expectation.
    const auto maat = [](const std::string& pad) {
        std::smatch m;
        const std::string info = vz::test::opdracht_uitvoer("pdfinfo '" + pad + "'");
        if (!std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+)"))) return std::string("?");
        return std::string(std::stod(m[1]) > std::stod(m[2]) ? "liggend" : "staand");
    };
    const std::string uren = tekst(pdfs[0]), ritten = tekst(pdfs[1]);
    EXPECT_NE(uren.find("Urenoverzicht"), std::string::npos) << uren;
    EXPECT_NE(uren.find("Totaal <b>Bakkerij</b> & Zn"), std::string::npos) << uren;
    EXPECT_NE(uren.find("Pagina 1 van 1"), std::string::npos) << uren;
    EXPECT_NE(ritten.find("Rittenregistratie"), std::string::npos) << ritten;
    EXPECT_NE(ritten.find("Pagina 1 van 1"), std::string::npos) << ritten;
    // The hours fit on an upright page, while the trips have nine columns and are printed on their
    // side.
    EXPECT_EQ(maat(pdfs[0]), "staand");
    EXPECT_EQ(maat(pdfs[1]), "liggend");
    // Keeps a picture of the first page with the other screenshots. pdftoppm adds the page number
    // and the extension to the name itself, so none is given here.
    vz::test::opdracht_uitvoer("pdftoppm -png -r 60 -f 1 -l 1 '" + pdfs[0] + "' '" + afdruk("urenoverzicht") + "'");
}

// "Naar Excel…" of the shell's grid on both lists, through `excel_bewaar` and a stand-in save
// dialog that answers the proposed name in the test's folder; Debian's openpyxl reads the
// workbooks back: dates as dates, amounts and hours as numbers, the bold total row.
TEST_F(UrenScherm, NaarExcelVanUrenEnRitten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // A package for the system's Python is not seen by another python3 that comes first on the
    // path, so the one in /usr/bin is preferred.
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // The import is tried beforehand: a machine without the module skips the test and does not
    // fail on output it cannot read.
    if (std::system((python + " -c 'import openpyxl' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "python3-openpyxl ontbreekt";
    // The script picks the proposed name out of --filename, writes it to namen.log and answers
    // with the last part of it in the test's folder. The log gives the test the names to expect,
    // and the answer on standard output is what a real dialog would print for the chosen file.
    std::ofstream(bin() / "zenity") << "#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in --filename=*) n=\"${a#--filename=}\";; esac; done\n"
                                    << "printf '%s\\n' \"$n\" >> '" << (tmp.pad / "namen.log").string() << "'\n"
                                    << "printf '%s/%s\\n' '" << tmp.pad.string() << "' \"$(basename \"$n\")\"\n";
    // A file written through a stream is not executable, and without this permission it could not
    // be started as a program.
    fs::permissions(bin() / "zenity", fs::perms::owner_all);
    const char* display = std::getenv("DISPLAY");
    // Both lists have a button with the same text, so the visible one is chosen through
    // offsetParent. The previous toast is remembered on window, because the message of the first
    // export would otherwise end the wait for the second; the null character stands in the first
    // time, as no toast contains it.
    auto r = draai({DATA + TONEN + R"(
const excel = async () => {
  const knop = [...pane().parentElement.querySelectorAll('button')].find(b => b.textContent === 'Naar Excel…' && b.offsetParent);
  const n = vragen('excel_bewaar').length;
  klik(knop);
  await wacht(() => toastTekst().startsWith('Opgeslagen: ') && toastTekst().endsWith('.xlsx') && !toastTekst().includes(window.vorige || '\u0000'));
  window.vorige = toastTekst();
  await wachtTotRustig();
  return toastTekst();
};
const uit = { uren: await excel(), rijen: cellen().length };
toets(document.body, 'r', { altKey: true });
await wachtTotRustig();
uit.ritten = await excel();
return uit;)"},
                   {std::string("DISPLAY=") + (display && *display ? display : ":99")});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    std::ifstream in(tmp.pad / "namen.log");
    std::vector<std::string> namen;
    for (std::string n; std::getline(in, n);) namen.push_back(n);
    // One line per export, in the order in which they were made: hours and then trips. A dialog
    // that was opened twice would show up here.
    ASSERT_EQ(namen.size(), 2u);
    const SJson& a = r.waarden[1];
    EXPECT_EQ(a["uren"], "Opgeslagen: " + (tmp.pad / namen[0]).string());
    EXPECT_EQ(a["ritten"], "Opgeslagen: " + (tmp.pad / namen[1]).string());
    // The date in the proposed name comes from the page's clock, so it is the same on whatever day
    // the test runs.
    EXPECT_TRUE(namen[0].ends_with(" 2025-03-12.xlsx")) << namen[0];
    EXPECT_TRUE(namen[1].ends_with(" 2025-03-12.xlsx")) << namen[1];

    // Per workbook: the sheet and its rows, the header, the kinds of the first row's cells, the
    // date's format, per summed column its first value, number format, total and the sum of
    // the rows above the total, and the total row's first cell with its boldness.
    const std::string lezer = python + " -c \"import openpyxl,sys\n"
        "w=openpyxl.load_workbook(sys.argv[1]); s=w.worksheets[0]\n"
        "kop=[c.value for c in s[1]]\n"
        "print(len(w.sheetnames), s.max_row)\n"
        "print('|'.join(type(c.value).__name__ for c in s[2]))\n"
        "d=kop.index('Datum')+1; print(s.cell(2,d).value, s.cell(2,d).number_format)\n"
        "for t in sys.argv[2:]:\n"
        "  i=kop.index(t)+1; print(t, s.cell(2,i).number_format, s.cell(s.max_row,i).value, round(sum(s.cell(j,i).value or 0 for j in range(2,s.max_row)),2))\n"
        "print(s.cell(s.max_row,1).value, s.cell(s.max_row,1).font.b)\" ";
    // Runs the reader on one workbook and splits its output into lines. There are four fixed
    // lines, and one more for each column named, so two columns give six lines and one column
    // gives five; the last line is about the total row.
    const auto lezen = [&](const std::string& naam, const std::string& kolommen) {
        std::istringstream u(vz::test::opdracht_uitvoer(lezer + "'" + (tmp.pad / naam).string() + "' " + kolommen));
        std::vector<std::string> regels;
        for (std::string l; std::getline(u, l);) regels.push_back(l);
        return regels;
    };
    const auto uren = lezen(namen[0], "Uren Bedrag");
    ASSERT_EQ(uren.size(), 6u) << ::testing::PrintToString(uren);
    // Four entries, one header and one total make six rows. The number of entries comes from the
    // screen, so nothing may be left out of the workbook.
    EXPECT_EQ(uren[0], "1 " + std::to_string(a["rijen"].get<int>() + 2)) << "one sheet: the header, every row and the total";
    // The first column has to be a real date: a text that merely looks like one would be reported
    // as str and could not be sorted or filtered as a date.
    EXPECT_EQ(uren[1].substr(0, uren[1].find('|')), "datetime") << uren[1];
    // The list is sorted with the newest first, so the first row is 12 March, and the workbook
    // keeps that order. The backslashes belong to the number format, where they make the dashes
    // literal.
    EXPECT_EQ(uren[2], "2025-03-12 00:00:00 dd\\-mm\\-yyyy");
    // 1 + 1,5 + 2 + 3,5 = 8. The first 8 is the value in the total row and the second is the sum
    // worked out from the rows above; either may be read back with or without a decimal.
    EXPECT_TRUE(std::regex_match(uren[3], std::regex("Uren \\S+ 8(\\.0)? 8(\\.0)?"))) << uren[3];
    // The back reference demands that the total and the sum are the same text, whatever the amount
    // is.
    EXPECT_TRUE(std::regex_match(uren[4], std::regex("Bedrag .*€.* ([0-9.]+) \\1"))) << "the amounts in euros, their total the sum: " << uren[4];
    EXPECT_EQ(uren[5], "Totaal True") << "the total row is bold";
    const auto ritten = lezen(namen[1], "Km");
    ASSERT_EQ(ritten.size(), 5u) << ::testing::PrintToString(ritten);
    EXPECT_EQ(ritten[2], "2025-03-10 00:00:00 dd\\-mm\\-yyyy");
    EXPECT_EQ(ritten[4], "Totaal True");
}

// A German screen: "KW {w}", the German month names cut to three letters, and "1.234" read as
// thousands as on a Dutch screen.
TEST_F(UrenScherm, DeutschesScherm) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The language is chosen before draai is called, so the page is built in it from the start.
    // The number reader depends on the language as well, not just the texts.
    taal("de");
    auto r = draai({
        DATA + TONEN + R"(
return { periode: ur('.ur-periode').textContent, jan: Uren.periodeNaam('week', '2024-12-30'), maand: Uren.periodeNaam('maand', '2025-03-01'),
  status: alle('#uren .ur-status button').map(b => b.textContent),
  lees: [Uren.lees('1.234'), Uren.lees('1,5'), Uren.lees('1.234,56')], uren: Uren.urenTekst(90),
  kop: alle('#uren .ur-pane:not([hidden]) th').map(t => t.textContent).slice(0, 6) };)",
        "@schermafdruk " + afdruk("uren_de.png") + " 1500x900",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 3u) << r.run.uit;
    const SJson& a = r.waarden[1];
    EXPECT_EQ(a["periode"], "KW 11 · 10 Mär – 16 Mär 2025") << a;
    // The same week as in the first test, now with KW and German month names. The limits of the
    // week do not change with the language.
    EXPECT_EQ(a["jan"], "KW 1 · 30 Dez – 5 Jan 2025");
    EXPECT_EQ(a["lees"], (SJson{1234, 1.5, 1234.56})) << "a German screen reads the point as thousands";
    // 90 / 60 = 1,5, with the German abbreviation behind it.
    EXPECT_EQ(a["uren"], "1,5 Std.") << a;
    EXPECT_EQ(a["maand"], "März 2025");
    EXPECT_EQ(a["status"], (SJson{"Alle 4", "Abzurechnen 2", "Abgerechnet 1", "Nicht abrechenbar 1"}));
    // The arrow behind the first heading marks the column and direction of the sorting, newest
    // first, and is part of the text that is read.
    EXPECT_EQ(a["kop"], (SJson{"Datum ▼", "Tag", "Von", "Bis", "Dauer", "Stunden"}));
}

TEST_F(UrenScherm, EngelsScherm) {
    VZ_PROGRAMMA_VEREIST("chromium");
    taal("en");
    // After the list has been read the invoice dialog is opened as well, because its counter puts
    // translated words and numbers together in a line of its own.
    auto r = draai({
        DATA + TONEN + R"(
return { periode: ur('.ur-periode').textContent, status: alle('#uren .ur-status button').map(b => b.textContent), totalen: kaart(),
  lees: [Uren.lees('1.234'), Uren.lees('1,234'), Uren.lees('1.234,56')], tijd: Uren.leesTijd('abc'), uren: Uren.urenTekst(90),
  kop: alle('#uren .ur-pane:not([hidden]) th').map(t => t.textContent).slice(0, 6), jan: Uren.periodeNaam('week', '2024-12-30') };)",
        "@schermafdruk " + afdruk("uren_en.png") + " 1500x900",
        R"(
klik('#uren .ur-factureren');
await wacht(() => dlg() && dlg().classList.contains('ur-factdlg') && !dlg().querySelector('.ur-ophalen'));
await wachtTotRustig();
return sp(dlg().querySelector('.ur-fteller').textContent);)",
        "@schermafdruk " + afdruk("factureren_en.png") + " 1500x900",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 5u) << r.run.uit;
    const SJson& a = r.waarden[1];
    EXPECT_EQ(a["periode"], "Week 11 · 10 Mar – 16 Mar 2025");
    EXPECT_EQ(a["jan"], "Week 1 · 30 Dec – 5 Jan 2025");
    EXPECT_EQ(a["status"], (SJson{"All 4", "To invoice 2", "Invoiced 1", "Not billable 1"}));
    // The label is translated and the time keeps its form; as on the Dutch screen the two parts
    // run together without a space.
    EXPECT_EQ(a["totalen"][0], "Hours8:00");
    // A single separator is read by the language: 1.234 is a fraction here and 1,234 is a thousand
    // and more. With both present the last one decides in this language too, so 1.234,56 is still
    // 1234.56.
    EXPECT_EQ(a["lees"], (SJson{1.234, 1234, 1234.56})) << "an English screen reads the comma as thousands";
    // The example in the message is written with a point, to suit what an English user types,
    // while the Dutch one has a comma.
    EXPECT_EQ(a["tijd"], (SJson{{"fout", "Type for example 2.5 or 2:30 or 9-12:30"}}));
    // Only the unit is translated: the number is still written with a comma, here as well as in
    // the counter below.
    EXPECT_EQ(a["uren"], "1,5 h");
    EXPECT_EQ(a["kop"], (SJson{"Date ▼", "Day", "From", "To", "Duration", "Hours"}));
    EXPECT_EQ(r.waarden[3], "2 selected · 3,5 h · 42 km");
}

// A project made on the projects tab is offered in the hours dialog at once, without ⟳.
TEST_F(UrenScherm, NieuwProjectMeteenInDeDialoog) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The hours dialog is opened once before the project exists, so its list of choices has
    // already been fetched and an old copy could be shown the second time. The name is followed by
    // an input event, because setting value from a script does not fire one.
    auto r = draai({
        DATA + TONEN + R"(
const projecten = () => [...veld('project').options].map(o => o.textContent);
const openen = async () => { Uren.invoerDialoog('uur', null, null); await wacht(() => dlg() && veld('project')); await wachtTotRustig(); };
await openen();
const voor = projecten();
Dialoog.boven().sluit();
await wachtTotRustig();
toonTab('projecten');
await wachtTotRustig();
klik('#projNieuw');
await wacht(() => dlg() && dlg().querySelector('.pj-pd [name=naam]'));
await wachtTotRustig();
const naam = dlg().querySelector('.pj-pd [name=naam]');
naam.value = 'Nieuwe winkel';
naam.dispatchEvent(new Event('input', { bubbles: true }));
klik(dlg().querySelector('.pj-opslaan'));
await wacht(() => !dlg());
await wachtTotRustig();
toonTab('uren');
await wachtTotRustig();
await openen();
const na = projecten();
Dialoog.boven().sluit();
await wachtTotRustig();
return { voor: voor.some(n => n.includes('Nieuwe winkel')), na: na.some(n => n.includes('Nieuwe winkel')), vernieuwd: vragen('uren_keuzes').length };)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    const SJson& a = r.waarden[1];
    // Shows that the name was not among the choices beforehand, so finding it afterwards can only
    // come from the project just made.
    EXPECT_EQ(a["voor"], false) << a;
    EXPECT_EQ(a["na"], true) << a;
}
