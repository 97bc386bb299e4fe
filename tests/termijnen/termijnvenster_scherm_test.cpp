// The instalments window through the real program: a database with quotes, an order with an
// invoiced instalment and an invoice; the steps open the window, type, split, save, invoice
// and compare what the window shows with what the back end answers afterwards.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "schermstappen.h"
#include "termijn_db.h"

namespace fs = std::filesystem;

namespace vz {
namespace {

using toets::SJson;

// Every toast is recorded with its time (a newer one replaces the shown one); what was sent
// to `termijnen_opslaan` is kept; the window's cells read with plain blanks.
constexpr const char* HULP = R"(
await wacht(() => window.vzKlaar);
if (!window.__toasts) {
  window.__toasts = [];
  const o = window.toast;
  window.toast = function (t, ms, ...r) { window.__toasts.push([String(t), ms]); return o.call(this, t, ms, ...r); };
  window.__verzonden = [];
  const echt = window.api;
  window.api = (c, a) => { if (c === 'termijnen_opslaan') window.__verzonden.push(JSON.parse(JSON.stringify(a))); return echt(c, a); };
}
const wachtToast = async begin => {
  let g = null;
  await wacht(() => { const i = window.__toasts.findIndex(x => x[0].startsWith(begin)); if (i < 0) return false; g = window.__toasts[i]; window.__toasts.splice(0, i + 1); return true; });
  return g;
};
const plat = s => String(s ?? '').replace(/\s+/g, ' ').trim();
const T = s => q('dialog.termdlg-venster ' + s);
const alle = s => [...document.querySelectorAll('dialog.termdlg-venster ' + s)];
// Escape on the window: the dialog's close request.
const escape = () => q('dialog.termdlg-venster').dispatchEvent(new Event('cancel', { cancelable: true }));
const teksten = s => alle(s).map(e => plat(e.textContent));
const knop = a => T('[data-a="' + a + '"]');
const veld = (i, v) => T('[data-i="' + i + '"][data-v="' + v + '"]');
const bedragen = () => teksten('.tm-bedrag');
const opties = i => [...veld(i, 'keuze').options].map(o => o.textContent);
const waarden = () => alle('[data-v="tekst"]').map(e => e.value);
const data = () => alle('[data-v="datum"]').map(e => e.value);
const toets = (el, key) => el.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
const openen = async h => { await Termijnen.open({ CardsHandle: h }); await wacht(() => Termijnen.isOpen() && T('.termdlg')); };
const vraag = async () => { await wacht(() => q('.bevestig-tekst')); return [q('.bevestig-tekst').textContent, q('.bevestig-wrap .ja').textContent]; };
const geld = b => plat(fmtMoney(b, 'EUR'));
const dicht = async () => { knop('sluit').click(); if (q('.bevestig-wrap')) q('.bevestig-wrap .ja').click(); await wacht(() => !Termijnen.isOpen()); };
)";

// Each step is a script of its own, so the helpers are put in front of it. The check on
// window.__toasts keeps toast and api from being wrapped twice in one page. wachtToast removes the
// toast it finds and all earlier ones, so a later wait for the same words cannot be met by an old
// message.
std::string stap(const std::string& s) { return std::string(HULP) + s; }

// SetUp writes a database file, draai starts the program on it and runs the steps, and paren
// compares what they return. The pairs are built in the page, so the wanted amounts pass through
// the program's own fmtMoney and do not depend on its notation.
class TermijnVenster : public ::testing::Test {
protected:
    // This must stay above db, since members are initialised in the order of declaration and db is
    // built from map.pad.
    toets::Schermmap map;
    fs::path db = map.pad / "termijnvenster.sqlite";
    // SetUp fills in these handles, and the tests splice them into the scripts.
    std::int64_t offerte = 0, groot = 0, leeg = 0, factuur = 0, order = 0;

    void SetUp() override {
        test::TermijnDb t;
        // Two VAT rates in one document: 1000 at 21 % is 1210.00 and 500 at 9 % is 545.00,
        // together 1755.00. The steps expect the numbers O1101, F1104 and O1105 for the first,
        // fourth and fifth document made here, so keep the order of these calls.
        offerte = t.document(1, {{1000, 21}, {500, 9}});  // 1755.00 incl.
        groot = t.document(1, {{100000, 21}});            // 121000.00 incl.
        leeg = t.document(1, {{2000, 21}});
        factuur = t.document(0, {{800, 21}});  // 968.00 incl.
        order = t.document(4, {{10000, 21}});  // 12100.00 incl.
        // 40 % of the order, 4840.00, is invoiced and 2000.00 of it is paid. The window should
        // therefore show 2840.00 open on this invoice and 12100.00 - 4840.00 = 7260.00 still to be
        // invoiced.
        const auto aanbetaling = t.termijnfactuur(4000, 4840, 3, false, "F2027-0007");
        t.betaling(aanbetaling, 2000);
        t.termijn(order, 1, "percentage", 40, false, aanbetaling, "Aanbetaling", "2027-01-15");
        // This row has a share but no invoice, so it can still be edited and is the next one to be
        // invoiced. The final invoice has to wait for it.
        t.termijn(order, 2, "percentage", 30, false, {}, "Ruwbouw", "2027-03-01");
        t.termijn(order, 3, "rest", {}, true, {}, "", "2027-05-01");
        // The program reads a file, so the prepared database is copied into one in a single
        // statement. If that fails, gtest does not run the test body, and no program starts
        // without its data.
        ASSERT_TRUE(t.db.uitvoeren("VACUUM INTO ?1", db.string()));
    }
    std::vector<SJson> draai(const std::vector<std::string>& stappen) {
        auto r = toets::stappen_draaien(map.pad, stappen, {"VELDORIX_DB=" + db.string()});
        // The number of answers is checked as well as the exit code, so a step that gave no value
        // cannot go unnoticed. The program's error text and output go into the failure message,
        // and the empty result tells the caller to stop.
        if (r.run.code != 0 || r.waarden.size() != stappen.size()) {
            ADD_FAILURE() << "exit " << r.run.code << "\n" << r.run.fout << "\n" << r.run.uit;
            return {};
        }
        return r.waarden;
    }
    // A step answers {name: [got, wanted]}.
    static void paren(const SJson& v) {
        ASSERT_TRUE(v.is_object()) << v.dump();
        for (auto& [k, p] : v.items()) {
            // A malformed answer ends the comparison, while an unequal pair does not, so one run
            // reports all the differences under their names.
            ASSERT_TRUE(p.is_array() && p.size() == 2) << k << ": " << p.dump();
            EXPECT_EQ(p[0], p[1]) << k;
        }
    }
    // One step whose pairs must all agree.
    void een_stap(const std::string& s) {
        auto w = draai({s});
        // After a failed run the list is empty, and this check keeps w[0] from being read.
        ASSERT_EQ(w.size(), 1u);
        paren(w[0]);
    }
    // Gives the handle as text, ready to be joined into the script source.
    std::string h(std::int64_t x) const { return std::to_string(x); }
};

// Opening an unknown handle must leave no window behind, only a toast that stays for 5000 ms.
// After that the quote, the order and the invoice are opened in turn, since the title, the
// explanation, the cards and the kinds of share on offer depend on the type of document.
TEST_F(TermijnVenster, OpenenSoortenEnGetypteWaarden) {
    // The 50 / 50 button gives one typed row of 50 and a rest without an input, hence two amounts
    // of 877.50 but a single value. On the large quote, "1.250,50" and "1,250.50" both mean
    // 1250.5. Excluding VAT that is 1250.50 x 1.21 = 1513.105, shown as 1513.11. With 30 %
    // (36300.00) and 500.00 added, the rest is 121000.00 - 39563.61 = 81436.39. Added rows go in
    // before the rest, which therefore ends up last.
    const std::string s = stap(R"(
const r = {};
await Termijnen.open({ CardsHandle: 999999 });
const mis = window.__toasts.pop();
r.misluktOpen = [[Termijnen.isOpen(), !!q('dialog.termdlg-venster'), mis && mis[1]], [false, false, 5000]];

await openen()" + h(offerte) + R"();
r.offerteTitel = [plat(T('.tm-titel').textContent), 'Termijnfacturen · offerte O1101'];
r.offerteUitleg = [plat(T('.tm-uitleg').textContent), 'Factureer deze offerte in delen: een aanbetaling, termijnen onderweg en een eindnota die alles wat al gefactureerd is aftrekt.'];
r.snel = [teksten('.tm-snel button'), ['50 / 50 %', '30 / 40 / 30 %', '40 / 40 / 20 %', 'Gelijk verdelen…']];
r.sub = [plat(T('.tm-sub').textContent), 'Acme BV · ' + geld(1755) + ' incl. btw'];
T('[data-a="snel"]').click();
r.vijftig = [[waarden(), bedragen()], [['50'], [geld(877.5), geld(877.5)]]];
r.offerteKeuzes = [opties(0), ['% van het totaal', 'bedrag incl. btw', 'bedrag excl. btw']];
await dicht();

await openen()" + h(order) + R"();
r.orderTitel = [plat(T('.tm-titel').textContent), 'Termijnfacturen · order O1105'];
r.orderKaarten = [teksten('.tm-kaart-t'), ['Totaal order', 'Gefactureerd', 'Betaald', 'Nog te factureren']];
r.orderBedragen = [teksten('.tm-kaart-b'), [geld(12100), geld(4840), geld(2000), geld(7260)]];
r.vast = [[veld(0, 'keuze').disabled, veld(0, 'tekst').disabled, veld(1, 'tekst').disabled], [true, true, false]];
r.staat = [teksten('.tm-factuur')[0], 'F2027-0007 ' + geld(2840) + ' open'];
await dicht();

// Typed numbers in every form; an amount excl. VAT goes with inclBtw false.
await openen()" + h(groot) + R"();
T('[data-a="snel"][data-i="1"]').click();
for (const [i, keuze, tekst] of [[0, 'excl', '1.250,50'], [1, 'incl', '1,250.50']]) { kies(veld(i, 'keuze'), keuze); typ(veld(i, 'tekst'), tekst); }
knop('toevoegen').click(); typ(veld(2, 'tekst'), '30 %');
knop('toevoegen').click(); kies(veld(3, 'keuze'), 'incl'); typ(veld(3, 'tekst'), '€ 500');
knop('toevoegen').click(); typ(veld(4, 'tekst'), 'veel');
r.schatting = [bedragen(), [geld(1513.11), geld(1250.5), geld(36300), geld(500), geld(0), geld(81436.39)]];
knop('opslaan').click();
await wacht(() => window.__verzonden.length === 1);
r.verzonden = [window.__verzonden[0].termijnen.map(x => [x.soort, x.waarde, x.inclBtw]),
  [['bedrag', 1250.5, false], ['bedrag', 1250.5, true], ['percentage', 30, true], ['bedrag', 500, true], ['percentage', 0, true], ['rest', null, true]]];
// The back end refuses the empty share: its message stands in the window, the edits stay.
await wacht(() => T('.tm-fout'));
r.weigering = [[plat(T('.tm-fout').textContent), veld(4, 'tekst').value, Termijnen.isOpen()], ['Termijn 5: een percentage moet tussen 0 en 100 liggen.', 'veel', true]];
await dicht();

// On an invoice only a percentage and a plain amount; an amount is incl. VAT.
await openen()" + h(factuur) + R"();
r.factuurTitel = [plat(T('.tm-titel').textContent), 'Betaalschema · factuur F1104'];
r.factuurUitleg = [plat(T('.tm-uitleg').textContent), 'Laat de klant deze factuur in termijnen betalen. Het schema komt onder de totalen op de factuur.'];
T('[data-a="snel"][data-i="1"]').click();
r.factuurKeuzes = [opties(0), ['% van het totaal', 'bedrag']];
r.kolommen = [teksten('thead th'), ['#', 'Omschrijving', 'Deel', 'Vervalt', 'Bedrag incl.', 'Betaald', '']];
kies(veld(0, 'keuze'), 'incl'); typ(veld(0, 'tekst'), '€ 200');
toets(veld(0, 'tekst'), 'Enter');
r.opgeslagenToast = [(await wachtToast('Termijnen'))[0], 'Termijnen opgeslagen'];
r.factuurVerzonden = [window.__verzonden.pop().termijnen.map(x => [x.soort, x.waarde, x.inclBtw]), [['bedrag', 200, true], ['percentage', 40, true], ['rest', null, true]]];
r.factuurKaarten = [teksten('.tm-kaart-t'), ['Totaal factuur', 'Betaald', 'Openstaand']];
const o = await api('termijnen', { cardsHandle: )" + h(factuur) + R"( });
r.zoalsTerug = [bedragen(), o.termijnen.map(x => geld(x.incl))];
await dicht();
return r;
)");
    // Text that is no number, "veel", counts as 0 in the estimate and is sent as 0 %. The refusal
    // comes from the back end, and the window keeps the typed word so that the user can correct
    // it. On the invoice the amount of 200 replaces the first 30 %. The last check compares the
    // amounts on screen with what the back end returns after saving: 200.00, 387.20 and 380.80 out
    // of 968.00.
    een_stap(s);
}

// The window estimates amounts while the user types and the back end calculates them again after
// saving. This test holds the two against each other and follows unsaved edits through a change
// notice, the closing question and a reopened window.
TEST_F(TermijnVenster, SchattingenOpslaanWijzigingenEnWeghalen) {
    // 60 % and 50 % of 1755.00 leave less than nothing for the rest, so saving is blocked both on
    // the button and through Enter, and nothing is sent. With 20 % the amounts are 1053.00, 351.00
    // and 351.00. The 25 % typed later gives 438.75 and is never saved, so the back end still
    // holds 60 and 20 when the window is opened again.
    const std::string s = stap(R"(
const r = {};
await openen()" + h(offerte) + R"();
T('[data-a="snel"]').click();
typ(veld(0, 'tekst'), '60');
knop('toevoegen').click();
typ(veld(1, 'tekst'), '50');
const rest = () => alle('.tm-bedrag')[2];
r.kort = [[rest().classList.contains('kort'), knop('opslaan').disabled, plat(tekst('dialog.termdlg-venster .tm-kort'))],
  [true, true, 'De termijnen zijn samen meer dan het totaal: verlaag een termijn, zodat er voor de rest iets overblijft.']];
toets(veld(1, 'tekst'), 'Enter');
await wachtTotRustig();
r.enterNiet = [window.__verzonden.length, 0];
// The field keeps its focus while the amounts follow the typing.
r.focus = [document.activeElement === veld(1, 'tekst'), true];
typ(veld(1, 'tekst'), '20');
r.schatting = [[bedragen(), rest().classList.contains('kort'), knop('opslaan').disabled, T('.tm-kort')], [[geld(1053), geld(351), geld(351)], false, false, null]];
typ(veld(0, 'omschrijving'), 'Aanbetaling');
toets(veld(1, 'tekst'), 'Enter');
r.opgeslagen = [(await wachtToast('Termijnen'))[0], 'Termijnen opgeslagen'];
const o = await api('termijnen', { cardsHandle: )" + h(offerte) + R"( });
r.zoalsTerug = [[bedragen(), waarden(), alle('[data-v="omschrijving"]').map(e => e.value)],
  [o.termijnen.map(x => geld(x.incl)), ['60', '20'], ['Aanbetaling', '', '']]];
r.kaarten = [teksten('.tm-kaart-t'), ['Totaal offerte', 'Gefactureerd', 'Betaald', 'Nog te factureren']];

// A change notice while the user types leaves the typed value alone.
typ(veld(1, 'tekst'), '25');
document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'events', events: [{ soort: 'factuur', id: )" + h(offerte) + R"( }] } }));
await wachtTotRustig();
r.getypt = [[veld(1, 'tekst').value, bedragen()[1]], ['25', geld(438.75)]];
// Closing asks; staying keeps the edits.
knop('sluit').click();
r.vraag = [await vraag(), ['De wijzigingen in “Termijnen van ' + (await api('termijnen', { cardsHandle: )" + h(offerte) + R"( })).document.nummer
  + '” zijn nog niet opgeslagen. Wijzigingen weggooien?', 'Weggooien']];
q('.bevestig-wrap .nee').click();
await wacht(() => !q('.bevestig-wrap'));
r.blijft = [[Termijnen.isOpen(), veld(1, 'tekst').value], [true, '25']];
escape();
await vraag();
q('.bevestig-wrap .ja').click();
await wacht(() => !Termijnen.isOpen());

// A clean window follows a change notice to what the back end now answers.
await openen()" + h(offerte) + R"();
await api('termijnen_opslaan', { cardsHandle: )" + h(offerte) + R"(, termijnen: [
  { id: o.termijnen[0].id, soort: 'percentage', waarde: 10, omschrijving: 'Elders' }, { soort: 'rest' }] });
document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'events', events: [{ soort: 'factuur', id: )" + h(offerte) + R"( }] } }));
await wacht(() => waarden().length === 1);
r.gevolgd = [[waarden(), veld(0, 'omschrijving').value, bedragen()], [['10'], 'Elders', [geld(175.5), geld(1579.5)]]];

// Removing the only instalment before an open rest empties the schedule.
knop('weg').click();
r.leeg = [[alle('tbody tr').length, !!T('.tm-uitleg'), knop('opslaan').disabled], [0, true, false]];
knop('opslaan').click();
r.weg = [(await wachtToast('Termijnen'))[0], 'Termijnen weggehaald'];
r.terugLeeg = [(await api('termijnen', { cardsHandle: )" + h(offerte) + R"( })).termijnen.length, 0];
r.dicht = [await (async () => { knop('sluit').click(); await wachtTotRustig(); return [Termijnen.isOpen(), !!q('.bevestig-wrap')]; })(), [false, false]];
return r;
)");
    // A change notice has two outcomes: a window with edits keeps what was typed, a window without
    // them loads the new state, here 10 % of 1755.00 = 175.50 and a rest of 1579.50. The button
    // and Escape both ask before edits are dropped. Removing the only instalment takes the rest
    // with it, and saving that empty list clears the schedule. Closing afterwards must not ask, as
    // nothing is unsaved.
    een_stap(s);
}

// Splitting into n parts gives n - 1 typed percentages and a rest, so the rest takes up the
// rounding: three parts give 33,33 twice and not a third time.
TEST_F(TermijnVenster, GelijkVerdelen) {
    // Due dates are counted from the first date and not from the previous row: 31 January, 28
    // February, then 31 March again. A month without that day uses its last one, so six months
    // after 31 August 2027 is 29 February 2028. The order of the cases matters: the next split has
    // no date, and its rest still shows 2028-02-29 from the last case.
    const std::string s = stap(R"(
const r = {};
const verdeel = async (n, datum, maanden) => {
  knop('split').click();
  await wacht(() => T('.tm-split'));
  typ(T('[data-split="n"]'), n); typ(T('[data-split="datum"]'), datum); typ(T('[data-split="maanden"]'), maanden);
  toets(T('[data-split="maanden"]'), 'Enter');
  await wacht(() => !T('.tm-split'));
};
await openen()" + h(leeg) + R"();
knop('split').click();
r.standaard = [[T('[data-split="n"]').value, T('[data-split="maanden"]').value, !!T('[data-split="datum"]').value], ['3', '1', true]];
knop('splitDicht').click();
for (const [n, datum, maanden, wil] of [
    ['4', '2027-01-31', '1', ['2027-01-31', '2027-02-28', '2027-03-31', '2027-04-30']],
    ['4', '2028-01-31', '1', ['2028-01-31', '2028-02-29', '2028-03-31', '2028-04-30']],
    ['2', '2027-08-31', '6', ['2027-08-31', '2028-02-29']]]) {
  await verdeel(n, datum, maanden);
  r['data ' + datum + ' ' + n] = [data(), wil];
}
r.tweeDelen = [waarden(), ['50']];
await verdeel('3', '', '1');
r.derden = [[waarden(), data()], [['33,33', '33,33'], ['', '', '2028-02-29']]];
await dicht();

// Next to an invoiced 40 %: two new rows of 20 % and the rest.
await openen()" + h(order) + R"();
await verdeel('3', '', '0');
r.naastVast = [[waarden(), alle('tbody tr').map(tr => tr.classList.contains('tm-vast'))], [['40', '20', '20'], [true, false, false, false]]];
r.naastVastBedragen = [bedragen(), [geld(4840), geld(2420), geld(2420), geld(2420)]];
return r;
)");
    // The invoiced row stays locked and outside the split. Three parts of the remaining 60 % are
    // 20 % each, so the window shows 4840.00 followed by three times 2420.00, together the
    // 12100.00 of the order.
    een_stap(s);
}

// An instalment can be invoiced only when its document is stored, its edits are saved and, for a
// rest, the other instalments have been invoiced. Each obstacle is tried before the one case that
// succeeds.
TEST_F(TermijnVenster, Factureren) {
    // Factuur.uitTermijn is wrapped so that its calls are recorded while the real function still
    // runs. An empty record therefore proves that no invoice was started. On the quote in creation
    // the buttons are disabled with the reason as their title. An edit enables them, because a
    // click then saves first; the reason comes back as a toast and the window stays open.
    const std::string s = stap(R"(
const r = {};
window.__uit = [];
const echtUit = Factuur.uitTermijn;
Factuur.uitTermijn = (...a) => { window.__uit.push(a); return echtUit(...a); };

// A document in creation (this session's copy of a quote): the note, and a rest that cannot be
// invoiced yet says why.
const onaf = (await api('offerte_kopie', { cardsHandle: )" + h(offerte) + R"(, klantId: 1 })).cardsHandle;
await api('termijnen_opslaan', { cardsHandle: onaf, termijnen: [{ soort: 'percentage', waarde: 50 }, { soort: 'rest' }] });
await openen(onaf);
r.onaf = [plat(tekst('dialog.termdlg-venster .tm-indemaak')), 'Dit document is nog niet opgeslagen: factureren kan pas daarna.'];
r.onafKnoppen = [alle('.tm-maak').map(b => [b.disabled, b.title]), [[true, 'Sla de offerte eerst op.'], [true, 'Sla de offerte eerst op.']]];
typ(veld(0, 'omschrijving'), 'Start');
r.vuilKnop = [[alle('.tm-maak')[1].disabled, alle('.tm-maak')[1].title], [false, 'Eerst opslaan, dan de factuur maken']];
alle('.tm-maak')[1].click();
r.reden = [await wachtToast('Sla de offerte'), ['Sla de offerte eerst op.', 5000]];
r.onafBlijft = [[Termijnen.isOpen(), window.__uit.length], [true, 0]];
await dicht();

// A failed save makes no invoice.
await openen()" + h(order) + R"();
typ(veld(1, 'tekst'), '150');
alle('.tm-maak')[0].click();
await wacht(() => T('.tm-fout'));
r.misluktOpslaan = [[Termijnen.isOpen(), window.__uit.length, plat(T('.tm-fout').textContent)],
  [true, 0, 'Termijn 2: een percentage moet tussen 0 en 100 liggen.']];
typ(veld(1, 'tekst'), '30');
knop('opslaan').click();
await wachtToast('Termijnen opgeslagen');
r.staten = [teksten('.tm-factuur'), ['F2027-0007 ' + geld(2840) + ' open', '', '']];
r.eindnota = [[alle('.tm-maak')[1].disabled, alle('.tm-maak')[1].title, alle('.tm-maak')[0].classList.contains('primary')],
  [true, 'Factureer eerst Ruwbouw; de eindnota trekt alle andere termijnen af.', true]];
alle('.tm-maak')[0].click();
await wacht(() => !Termijnen.isOpen() && Factuur.isOpen());
r.uitTermijn = [window.__uit.map(a => a.slice(1)), [['Ruwbouw', 'O1105']]];
// The editor opens before the invoice is made: ask until the instalment has it.
const o = await wacht(async () => { const o = await api('termijnen', { cardsHandle: )" + h(order) + R"( }); return o.termijnen[1].factuur && o; });
r.inDeMaak = [[!!o.termijnen[1].factuur, o.termijnen[1].factuur && o.termijnen[1].factuur.inDeMaak], [true, true]];
return r;
)");
    // The invoiced row has no button, so index 0 is "Ruwbouw" and index 1 the final invoice. The
    // 150 % is refused on saving and must not lead to an invoice. After 30 % is put back and
    // saved, the click closes this window and opens the invoice editor. The invoice is made after
    // the editor opens, so the script polls the back end until the instalment has it, still marked
    // as in creation.
    een_stap(s);
}

// There are three ways in: the quote list, the order list and the document view. Each must open
// the window on the document that was selected.
TEST_F(TermijnVenster, VanuitLijstenEnDocumentvenster) {
    // A list row can take the focus only once the list has loaded it, so kiesIn waits for its key
    // first. A click beside the window closes it without a question because nothing was edited.
    // With 35 typed, opening the invoice from its number asks first, and after discarding the back
    // end still answers 30.
    const std::string s = stap(R"(
const r = {};
const kiesIn = async (tab, lijst, h) => {
  toonTab(tab);
  await lijst.laad();
  await wacht(() => lijst.grid().byKey(h));
  lijst.grid().setFocus(h, true);
};
await kiesIn('offertes', Offertes, )" + h(offerte) + R"();
r.offKnop = [[q('#offTermijnen').disabled, q('#offTermijnen').title], [false, 'In termijnen factureren: termijnfacturen en een eindnota']];
q('#offTermijnen').click();
await wacht(() => Termijnen.isOpen() && T('.tm-titel'));
r.offOpen = [plat(T('.tm-titel').textContent), 'Termijnfacturen · offerte O1101'];
// A click beside a clean window closes it.
q('dialog.termdlg-venster').dispatchEvent(new MouseEvent('mousedown', { bubbles: true, clientX: 1, clientY: 1 }));
await wacht(() => !Termijnen.isOpen());

await kiesIn('orders', Orders, )" + h(order) + R"();
q('#ordTermijnen').click();
await wacht(() => Termijnen.isOpen() && T('.tm-titel'));
r.ordOpen = [plat(T('.tm-titel').textContent), 'Termijnfacturen · order O1105'];
// The invoice of an instalment opens from its number, after a question when edited.
typ(veld(1, 'tekst'), '35');
T('.tm-fnr').click();
r.vraag = [await vraag(), ['De wijzigingen in “Termijnen van ' + (await api('termijnen', { cardsHandle: )" + h(order) + R"( })).document.nummer
  + '” zijn nog niet opgeslagen. Wijzigingen weggooien?', 'Weggooien']];
q('.bevestig-wrap .ja').click();
await wacht(() => !Termijnen.isOpen() && Factuur.isOpen() && q('#factDlg [data-a="bewerk"]'));
r.factuurOpen = [(await api('termijnen', { cardsHandle: )" + h(order) + R"( })).termijnen[1].waarde, 30];
Factuur.sluit();

// The document view's action opens the window on its document.
Factuur.open({ CardsHandle: )" + h(order) + R"(, FullCardID: 'O1105' });
await wacht(() => q('#factDlg [data-a="termijnen"]'));
r.actie = [plat(q('#factDlg [data-a="termijnen"]').textContent), 'Termijnen (3)'];
q('#factDlg [data-a="termijnen"]').click();
await wacht(() => Termijnen.isOpen() && T('.tm-titel'));
r.vanuitDocument = [plat(T('.tm-titel').textContent), 'Termijnfacturen · order O1105'];
// Escape closes the window and reaches nothing below it.
escape();
await wacht(() => !Termijnen.isOpen());
r.documentBlijft = [Factuur.isOpen(), true];
return r;
)");
    // The count in "Termijnen (3)" covers all rows of the order, the invoiced one and the rest
    // included. Escape must close only the instalments window: the document view it was opened
    // from stays open.
    een_stap(s);
}

}  // namespace
}  // namespace vz
