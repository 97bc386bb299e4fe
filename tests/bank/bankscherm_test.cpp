// The bank tab through the real window: filters and their counts, the grid's texts and
// search, the row buttons, the linking dialog, unlinking and ignoring.
#include <gtest/gtest.h>

#include "bankscherm.h"

using vz::Json;
using vz::test::BankScherm;

namespace {

// Five transactions to process (two with an invoice proposal, one with an expense proposal,
// one without, one whose counterparty wrote HTML), one ignored, one from an ignored IBAN.
void transacties(vz::test::TestDb& t) {
    // The number is written with a space, "F 2024-001", and must still be recognised as F2024-001.
    // The amount is 50 more than the 100 outstanding on that invoice, so this proposal rests on
    // the number and not on the amount.
    BankScherm::transactie(t, 1, "2024-06-03", 150, "Jansen BV", "NL20INGB0001234567", "Betaling factuur F 2024-001");
    // There is no invoice number in the text; the proposal has to come from the amount, 121, which
    // matches one outstanding invoice.
    BankScherm::transactie(t, 2, "2024-06-04", 121, "Bakkerij De Korf", "", "Bestelling mei");
    // A negative amount is a debit and is matched with expenses instead of invoices. The IBAN
    // matters twice: it supports the proposal, and a later test ignores it as a whole.
    BankScherm::transactie(t, 3, "2024-06-05", -89.95, "Energie Direct", "NL55RABO0300000001", "Termijn stroom juni");
    // A debit without an IBAN and without a matching expense: it stays without a proposal, which
    // makes it the row for the expense dialog and for ignoring a single transaction.
    BankScherm::transactie(t, 4, "2024-06-06", -12.5, "ABN AMRO", "", "Kosten betaalrekening");
    // Both free texts hold markup, so a column that wrote its text as HTML would add a b or an img
    // element to the page, and the list test counts those.
    BankScherm::transactie(t, 5, "2024-06-07", 33, "<b>Vet</b>", "", "<img src=x onerror=alert(1)>");
    BankScherm::transactie(t, 6, "2024-06-02", 10, "Oud", "", "al genegeerd");
    BankScherm::transactie(t, 7, "2024-06-01", 500, "Eigen spaarrekening", "NL66SPAR0000000001", "overboeking");
    // The two ways of being ignored: row 6 through its own status, row 7 through its IBAN while
    // its own status is left alone. Both count under "Ignored", which gives the 2 in the filter
    // texts.
    auto r = t.db.exec("UPDATE banktransacties SET Status = 'genegeerd' WHERE ID = 6;"
                       "INSERT INTO bankibannegeren (Iban, Naam) VALUES ('NL66SPAR0000000001', 'Spaar');");
    EXPECT_TRUE(r) << r.error();
}

}  // namespace

// Each pushed step yields one value in w. Opening the tab takes index 0 and the screenshot takes
// one too, so the scripts answer at 1, 3 and 4. Inserting a step shifts the indexes used in the
// checks below.
TEST(BankScherm, LijstFiltersEnZoeken) {
    BankScherm s(transacties);
    std::vector<Json> w;
    auto stappen = vz::test::BANK_OPENEN;
    // This step reads without clicking, so the stored filter it returns is what opening the tab
    // left behind. The count of img and b elements shows whether a text from the bank became
    // markup.
    stappen.push_back(R"(
      const filters = [...document.querySelectorAll('#bank [data-filter]')].map(b => b.textContent);
      const actief = document.querySelector('#bank [data-filter].actief').dataset.filter;
      return {filters, actief, rijen: cellen(), voet: [...document.querySelectorAll('#bank tfoot td')].map(td => nb(td.textContent)),
              plaatjes: document.querySelectorAll('#bank img, #bank b').length, opgeslagen: localStorage.getItem('bank.filter')};)");
    stappen.push_back("@schermafdruk " + s.afdruk("bank-lijst.png") + " 1440x720");
    // The search word is in capitals while the name is "Bakkerij De Korf", so a hit proves that
    // case does not matter. Escape must both empty the field and bring the rows back. The last
    // key, Ctrl+F, is sent to the document and not to the field, so the tab itself has to move the
    // focus.
    stappen.push_back(R"(
      const zoek = bank('#bankZoek');
      zoek.value = 'KORF'; zoek.dispatchEvent(new Event('input'));
      const gevonden = {telling: tekst('.bank-telling'), rijen: cellen().length};
      zoek.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));
      const leeg = {waarde: zoek.value, telling: tekst('.bank-telling'), rijen: cellen().length};
      document.querySelector('#bank [data-filter="genegeerd"]').click();
      const genegeerd = cellen().map(c => c[2]);
      document.dispatchEvent(new KeyboardEvent('keydown', {key: 'f', ctrlKey: true, bubbles: true}));
      return {gevonden, leeg, genegeerd, opgeslagen: localStorage.getItem('bank.filter'), focus: document.activeElement.id};)");
    // The tab still shows the ignored rows from the previous step, and the stored value is set to
    // a third filter. Bank.teVerwerken() therefore has to change the view as well as the stored
    // value to pass.
    stappen.push_back(
        "localStorage.setItem('bank.filter', 'alle'); Bank.teVerwerken(); "
        "return {opgeslagen: localStorage.getItem('bank.filter'), actief: document.querySelector('#bank [data-filter].actief').dataset.filter,"
        " rijen: cellen().length};");
    ASSERT_TRUE(s.draaien(stappen, w));
    SCOPED_TRACE(Json(w).dump());

    const Json& lijst = w[1];
    // The counts add up: 5 to process, 0 processed and 2 ignored make 7.
    EXPECT_EQ(lijst["filters"], Json::parse(R"(["To process 5","Processed 0","Ignored 2","All 7"])"));
    EXPECT_EQ(lijst["actief"], "open");
    EXPECT_EQ(lijst["opgeslagen"], nullptr) << "the default is not written";
    // Newest first; the HTML of the counterparty shows as text.
    EXPECT_EQ(lijst["rijen"], Json::parse(R"J([
      ["07-06-2024","€ 33,00","<b>Vet</b>","<img src=x onerror=alert(1)>","To process",""],
      ["06-06-2024","€ -12,50","ABN AMRO","Kosten betaalrekening","To process",""],
      ["05-06-2024","€ -89,95","Energie Direct","Termijn stroom juni","Suggestion","Expense: Stroom juni (amount and IBAN of the contact)"],
      ["04-06-2024","€ 121,00","Bakkerij De Korf","Bestelling mei","Suggestion","F2024-002 · Bakkerij De Korf (the only matching outstanding amount)"],
      ["03-06-2024","€ 150,00","Jansen BV","Betaling factuur F 2024-001","Suggestion","F2024-001 · Jansen BV (invoice number in the description)"]])J"));
    // The footer sums the rows of the current filter: 33 - 12.50 - 89.95 + 121 + 150 = 201.55. The
    // ignored 10 and 500 are left out.
    EXPECT_EQ(lijst["voet"], Json::parse(R"(["5×","€ 201,55","","","",""])"));
    EXPECT_EQ(lijst["plaatjes"], 0);

    const Json& zoeken = w[3];
    // The total after "of" is that of the chosen filter, 5, and not the 7 rows in the table.
    EXPECT_EQ(zoeken["gevonden"], Json::parse(R"({"telling":"1 of 5","rijen":1})"));
    EXPECT_EQ(zoeken["leeg"], Json::parse(R"({"waarde":"","telling":"","rijen":5})"));
    // Row 6 of 2 June comes before row 7 of 1 June: the ignored list is also sorted newest first,
    // whichever way a row came to be ignored.
    EXPECT_EQ(zoeken["genegeerd"], Json::parse(R"(["Oud","Eigen spaarrekening"])"));
    EXPECT_EQ(zoeken["opgeslagen"], "genegeerd");
    EXPECT_EQ(zoeken["focus"], "bankZoek");
    EXPECT_EQ(w[4], Json::parse(R"({"opgeslagen":"open","actief":"open","rijen":5})"));
}

// The scripts build on each other in one window: an invoice is linked, then an expense, the
// expense is unlinked again, and the freed rows serve the expense dialog and the ignoring.
// Changing the order changes the counts that the scripts wait for. The answers stand at 1 and 3 to
// 7; index 2 is the screenshot.
TEST(BankScherm, KoppelenOntkoppelenEnNegeren) {
    BankScherm s([](vz::test::TestDb& t) {
        transacties(t);
        // A link taken over from older data: a document, but no payment of its own.
        BankScherm::transactie(t, 8, "2024-05-30", 250, "Jansen BV", "NL20INGB0001234567", "F2024-003");
        // This row starts as processed, so the filter begins at "Processed 1" and the first link
        // made below brings it to 2. The handle 3 is shown in the list as F2024-003.
        auto r = t.db.exec("UPDATE banktransacties SET Status = 'verwerkt', CardsHandle = 3 WHERE ID = 8");
        EXPECT_TRUE(r) << r.error();
    });
    std::vector<Json> w;
    auto stappen = vz::test::BANK_OPENEN;
    // The credit of 150.00: the proposed invoice first and chosen, then by date.
    stappen.push_back(R"(
      kies('Jansen BV'); bank('#bankKoppel').click();
      await wacht(() => keuzes().length);
      return {titel: document.querySelector('.bank-dlg-titel').textContent, sub: nb(document.querySelector('.bank-dlg .dlg-sub').textContent),
              oms: document.querySelector('.bank-dlg-oms').textContent, keuzes: keuzes(), nieuw: !!document.getElementById('bankDlgUitgave')};)");
    // The screenshot is taken with the dialog still open, and the next script goes on typing in
    // that same dialog.
    stappen.push_back("@schermafdruk " + s.afdruk("bank-koppelen.png") + " 1440x720");
    // typ() reads the choices twice: directly after the input event, when the old list must still
    // be there, and again once the window is quiet. Emptying the field must bring the proposal
    // back as the chosen row, since Enter then links whatever is chosen. The final wait needs both
    // the closed dialog and the new count, so the toast and the filters are read after the list
    // has caught up.
    stappen.push_back(R"(
      const zoek = document.querySelector('.bank-dlg-zoek');
      const typ = async v => { zoek.value = v; zoek.dispatchEvent(new Event('input'));
        const tussen = keuzes().join('|'); await wachtTotRustig(); return {tussen, na: keuzes(), leeg: document.querySelector('.bank-keuzes').textContent}; };
      const deel = await typ('2024-002');
      const niets = await typ('zzz');
      const weer = await typ('');
      zoek.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));
      await wacht(() => !document.querySelector('.bank-dlg') && tekst('[data-filter="verwerkt"]') === 'Processed 2');
      return {deel, niets, weer: weer.na, melding: toastTekst(), filters: [...document.querySelectorAll('#bank [data-filter]')].map(b => b.textContent)};)");
    // The expense proposal links at once.
    stappen.push_back(R"(
      kies('Energie Direct'); const knop = bank('#bankVoorstel').disabled; bank('#bankVoorstel').click();
      await wacht(() => tekst('[data-filter="verwerkt"]') === 'Processed 3');
      return {uit: knop, melding: toastTekst()};)");
    // Unlinking asks by what is linked.
    stappen.push_back(R"(
      document.querySelector('#bank [data-filter="verwerkt"]').click();
      const gekoppeld = cellen().map(c => c[5]);
      const vragen = [];
      for (const naam of ['Jansen BV', 'Energie Direct']) {
        kies(naam); bank('#bankOntkoppel').click(); await wacht(vraag); vragen.push(vraag());
        document.querySelector('.bevestig .nee').click();
      }
      const knoppen = ['bankVoorstel', 'bankKoppel', 'bankOntkoppel', 'bankNegeer'].map(id => bank('#' + id).disabled);
      const oud = [...document.querySelectorAll('#bank tbody tr')].find(tr => tr.children[3].textContent === 'F2024-003');
      oud.click(); bank('#bankOntkoppel').click(); await wacht(vraag); vragen.push(vraag());
      document.querySelector('.bevestig .nee').click();
      kies('Energie Direct'); bank('#bankOntkoppel').click(); await wacht(vraag);
      document.querySelector('.bevestig .ja').click();
      await wacht(() => tekst('[data-filter="verwerkt"]') === 'Processed 2');
      return {gekoppeld, vragen, knoppen};)");
    // A debit opens the expense dialog by double-click; Escape closes it.
    stappen.push_back(R"(
      document.querySelector('#bank [data-filter="open"]').click();
      kies('ABN AMRO').dispatchEvent(new MouseEvent('dblclick', {bubbles: true}));
      await wacht(() => keuzes().length);
      const titel = document.querySelector('.bank-dlg-titel').textContent, lijst = keuzes();
      const nieuw = document.getElementById('bankDlgUitgave');
      const zoek = document.querySelector('.bank-dlg-zoek');
      zoek.value = 'zzz'; zoek.dispatchEvent(new Event('input'));
      await wacht(() => !keuzes().length);
      const leeg = document.querySelector('.bank-keuzes').textContent;
      zoek.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));
      return {titel, lijst, nieuw: nieuw && nieuw.textContent, nieuwUit: nieuw && nieuw.disabled, leeg, dicht: !document.querySelector('.bank-dlg'),
              uitgaveKnop: bank('#bankUitgave').disabled};)");
    // Ignoring a transaction, then a whole IBAN.
    stappen.push_back(R"(
      kies('ABN AMRO'); const eerst = bank('#bankNegeer').textContent; bank('#bankNegeer').click();
      await wacht(() => tekst('[data-filter="genegeerd"]') === 'Ignored 3');
      document.querySelector('#bank [data-filter="genegeerd"]').click();
      kies('ABN AMRO'); const dan = bank('#bankNegeer').textContent;
      document.querySelector('#bank [data-filter="open"]').click();
      kies('Energie Direct'); const iban = bank('#bankIbanNegeer').textContent; bank('#bankIbanNegeer').click();
      await wacht(vraag); const v = vraag(); document.querySelector('.bevestig .ja').click();
      await wacht(() => tekst('[data-filter="genegeerd"]') === 'Ignored 4');
      document.querySelector('#bank [data-filter="genegeerd"]').click();
      const tr = kies('Energie Direct');
      return {eerst, dan, iban, vraag: v, status: tr.children[4].textContent, terug: bank('#bankIbanNegeer').textContent};)");
    // The checks below index into w, so the test stops here if a step failed and its values are
    // missing.
    ASSERT_TRUE(s.draaien(stappen, w));
    SCOPED_TRACE(Json(w).dump());

    // The amounts in the choices are what is outstanding on the invoice, so the proposal shows
    // 100,00 against a credit of 150,00. After the proposal the list does not follow the amount:
    // F2024-003 with 250,00 stands above F2024-002 with 121,00.
    EXPECT_EQ(w[1], Json::parse(R"J({"titel":"Link to an invoice","sub":"03-06-2024 · € 150,00 · Jansen BV",
      "oms":"Betaling factuur F 2024-001","nieuw":false,
      "keuzes":["> F2024-001 · Jansen BV Suggestion€ 100,00","F2024-003 · Jansen BV€ 250,00","F2024-002 · Bakkerij De Korf€ 121,00"]})J"));
    const Json& zoeken = w[3];
    EXPECT_EQ(zoeken["deel"]["tussen"], "> F2024-001 · Jansen BV Suggestion€ 100,00|F2024-003 · Jansen BV€ 250,00|"
                                        "F2024-002 · Bakkerij De Korf€ 121,00") << "asked only 150 ms after the last key";
    // The search looks in invoices other than the proposed one: the proposal does not match
    // "2024-002" and disappears from the list.
    EXPECT_EQ(zoeken["deel"]["na"], Json::parse(R"(["F2024-002 · Bakkerij De Korf€ 121,00"])"));
    EXPECT_EQ(zoeken["niets"]["leeg"], "No outstanding invoices found");
    EXPECT_EQ(zoeken["weer"][0], "> F2024-001 · Jansen BV Suggestion€ 100,00");
    // The payment is limited to what was outstanding: of the 150 received, 100 is booked on the
    // invoice and the remaining 50 is reported in the message.
    EXPECT_EQ(zoeken["melding"], "Linked to F2024-001: payment of € 100,00 via Bank (€ 50,00 more than was outstanding)");
    // One row moved from "To process", 5 to 4, to "Processed", 1 to 2. The total is 8 here because
    // this test adds a row of its own.
    EXPECT_EQ(zoeken["filters"], Json::parse(R"(["To process 4","Processed 2","Ignored 2","All 8"])"));
    // "uit" is the disabled state of the proposal button, so false means that the button could be
    // used for this row.
    EXPECT_EQ(w[4], Json::parse(R"J({"uit":false,"melding":"Linked to expense “Stroom juni” (now marked as paid)"})J"));

    const Json& los = w[5];
    // Sorted by the date of the transaction: 5 June, 3 June, 30 May. An expense is shown with the
    // prefix "Expense:", an invoice with its number and customer.
    EXPECT_EQ(los["gekoppeld"], Json::parse(R"(["Expense: Stroom juni","F2024-001 · Jansen BV","F2024-003 · Jansen BV"])"));
    // The question follows what undoing will do. A payment made by the link is removed, an expense
    // keeps its paid mark, and a link without a payment of its own changes just the status of the
    // transaction.
    EXPECT_EQ(los["vragen"], Json::parse(R"J([
      "Undo the link with F2024-001? The payment this transaction made on that invoice is removed again.",
      "Undo the link with expense “Stroom juni”? The expense stays marked as paid.",
      "Mark this transaction as “to process” again? The payments of the invoice stay as they are."])J"));
    EXPECT_EQ(los["knoppen"], Json::parse("[true,true,false,true]")) << "a processed row only unlinks";

    // "Stroom juni" can be chosen again because the previous script unlinked it, and it still says
    // "paid", as the question promised. The debit is 12,50 and neither choice has that amount, so
    // the dialog is not limited to matching amounts.
    EXPECT_EQ(w[6], Json::parse(R"J({"titel":"Link to an expense","lijst":["Stroom juni · Energie Direct · 01-06-2024€ 89,95 · paid",
      "Kantoorartikelen · 15-05-2024€ 45,50"],"nieuw":"+ New expense for this debit","nieuwUit":false,
      "leeg":"No expenses found that are not linked yet","dicht":true,"uitgaveKnop":false})J"))
        << "the expense window is there: a debit may become a new expense";
    // The row of Energie Direct is open again since its unlinking, which this step relies on. The
    // ignored count goes from 2 to 3 by the single transaction and to 4 by the IBAN. The status
    // reads "IBAN ignored", so the list shows by which way the row was ignored, and the button
    // offers the reverse.
    EXPECT_EQ(w[7], Json::parse(R"J({"eerst":"Ignore","dan":"Do not ignore","iban":"Ignore IBAN",
      "vraag":"Ignore all transactions of NL55RABO0300000001 (Energie Direct), including later ones? Useful for your own savings account or fixed costs.",
      "status":"IBAN ignored","terug":"Stop ignoring IBAN"})J"));
}

// The first script replaces window.api by a counting wrapper and puts the real one back at its
// end; the second script then works with the real one.
TEST(BankScherm, WijzigingenLadenDeLijstEnDeModuleVerbergtDeTab) {
    BankScherm s(transacties);
    std::vector<Json> w;
    auto stappen = vz::test::BANK_OPENEN;
    // This window's own write shows at once; another session's change (its notice alone) is
    // followed 300 ms later (not at once), only for the kinds the list shows; while hidden,
    // when shown again. The list's reads are counted, as a notice brings no new rows.
    stappen.push_back(R"(
      const melden = soort => document.dispatchEvent(new CustomEvent('veldorix', {detail: {soort: 'events', events: [{soort, id: 1}]}}));
      let gelezen = 0;
      const echt = window.api;
      window.api = (cmd, args) => { if (cmd === 'bank') ++gelezen; return echt(cmd, args); };
      const voor = cellen().length;
      await api('bank_opslaan', {transacties: [{id: 'x1', datum: '2024-06-09', bedrag: 7, naam: 'Later'}]});
      await wacht(() => cellen().length === voor + 1); await wachtTotRustig();
      const eigen = cellen().length;
      const n = gelezen;
      melden('product'); await wachtTotRustig();
      const anders = gelezen - n;
      melden('uitgave');
      const kort = gelezen - n;
      await wacht(() => gelezen > n); await wachtTotRustig();
      document.getElementById('bank').hidden = true;
      await api('bank_opslaan', {transacties: [{id: 'x2', datum: '2024-06-10', bedrag: 8, naam: 'Nog later'}]});
      melden('factuur'); await wachtTotRustig();
      const verborgen = document.querySelectorAll('#bank tbody tr').length;
      toonTab('bank');
      await wacht(() => cellen().length === voor + 2);
      window.api = echt;
      return {voor, eigen, anders, kort, verborgen};)");
    // The button is looked up anew at each reading. With the module off, toonTab('bank') is tried
    // as well: hiding the button is not enough, the tab must also stay closed when code asks for
    // it. The module is switched on again to show that the button comes back.
    stappen.push_back(R"(
      const knop = () => document.querySelector('#tabs [data-tab="bank"]');
      await api('modules_opslaan', {modules: {bank: false}}); await Modules.laad();
      const uit = {knop: knop().hidden, tab: document.getElementById('bank').hidden};
      toonTab('bank');
      const weer = document.getElementById('bank').hidden;
      await api('modules_opslaan', {modules: {bank: true}}); await Modules.laad();
      return {uit, weer, aan: knop().hidden};)");
    ASSERT_TRUE(s.draaien(stappen, w));
    SCOPED_TRACE(Json(w).dump());
    // From 5 to 6 rows by the window's own write. "anders" 0: the product notice caused no read.
    // "kort" 0: directly after the expense notice nothing had been read yet. "verborgen" 6: the
    // second write did not reach the hidden list. That it shows 7 rows afterwards is checked by
    // the script's own wait.
    EXPECT_EQ(w[1], Json::parse(R"({"voor":5,"eigen":6,"anders":0,"kort":0,"verborgen":6})"));
    // These values are hidden flags: "weer" true means that the tab stayed closed, "aan" false
    // that the button is visible again.
    EXPECT_EQ(w[2], Json::parse(R"({"uit":{"knop":true,"tab":true},"weer":true,"aan":false})"));
}

// A long list draws only the rows in sight; keys, search and sums still cover every row.
TEST(BankScherm, LangeLijstTekentAlleenWatInZichtIs) {
    BankScherm s([](vz::test::TestDb& t) {
        // Row n is dated n days after 1 January, so the highest number is the newest: Partij 300
        // comes first in the list and Partij 1 last. The reference differs per row, 'L1' to
        // 'L300'.
        auto r = t.db.exec(
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300) "
            "INSERT INTO banktransacties (Referentie, Rekening, Datum, Bedrag, Naam, Omschrijving) "
            "SELECT 'L' || n, 'NL02ABNA0123456789', date('2024-01-01', '+' || n || ' days'), 1, 'Partij ' || n, 'regel ' || n FROM r");
        EXPECT_TRUE(r) << r.error();
    });
    std::vector<Json> w;
    auto stappen = vz::test::BANK_OPENEN;
    // The End key goes to the scroll area, which is given the focus first. The last row is not
    // drawn at the start, so the script waits until the window is quiet before looking for the
    // focused row.
    stappen.push_back(R"(
      const getekend = () => cellen().length;
      const voor = {getekend: getekend(), voet: nb(document.querySelector('#bank tfoot td').textContent), eerste: cellen()[0][2]};
      const scroll = bank('.grid-scroll');
      scroll.focus(); scroll.dispatchEvent(new KeyboardEvent('keydown', {key: 'End', bubbles: true}));
      await wachtTotRustig();
      const focus = document.querySelector('#bank tr.focus');
      const einde = {getekend: getekend(), focus: focus && focus.children[2].textContent, bovenaan: scroll.scrollTop > 0};
      const zoek = bank('#bankZoek'); zoek.value = 'partij 1'; zoek.dispatchEvent(new Event('input'));
      return {voor, einde, gezocht: tekst('.bank-telling')};)");
    ASSERT_TRUE(s.draaien(stappen, w));
    SCOPED_TRACE(Json(w).dump());
    // The bound is loose on purpose of the check: the number drawn depends on the window's height,
    // while drawing the whole list would give 300.
    EXPECT_LT(w[1]["voor"]["getekend"].get<int>(), 100);
    // The footer counts the rows of the list and not those drawn.
    EXPECT_EQ(w[1]["voor"]["voet"], "300×");
    EXPECT_EQ(w[1]["voor"]["eerste"], "Partij 300");
    EXPECT_LT(w[1]["einde"]["getekend"].get<int>(), 100);
    // The focus reached the oldest row, so it was drawn after the jump.
    EXPECT_EQ(w[1]["einde"]["focus"], "Partij 1");
    // Despite its name, "bovenaan" is true when the list has scrolled away from the top.
    EXPECT_EQ(w[1]["einde"]["bovenaan"], true);
    EXPECT_EQ(w[1]["gezocht"], "111 of 300");  // 1, 10-19, 100-199
}
