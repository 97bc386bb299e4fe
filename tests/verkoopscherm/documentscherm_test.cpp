// The document window, its edit mode and the quote, order and draft tabs through the real
// window: data is made with api(), every request of the page is recorded (and one answer can
// be held back) by a wrapper around api().
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/db.h"
#include "gereedschap.h"
#include "nieuwedbscherm.h"

using vz::toets::SJson;

namespace {

// Every page step starts with the recorder: `vraag` holds [cmd, args] of every request; a
// request for which `vertraag(cmd, args)` answers true is held back (in `vastgehouden`) until
// `loslaten()`.
const std::string OPNAME = R"(
await wacht(() => window.vzKlaar);
if (!window.vraag) {
  window.vraag = []; window.vertraag = null; window.vastgehouden = [];
  const echt = window.api;
  window.api = async (cmd, args) => {
    window.vraag.push([cmd, JSON.parse(JSON.stringify(args ?? {}))]);
    if (window.vertraag && window.vertraag(cmd, args)) { window.vertraag = null; await new Promise(los => window.vastgehouden.push(los)); }
    return echt(cmd, args);
  };
  window.loslaten = () => { for (const los of window.vastgehouden.splice(0)) los(); };
}
const vragen = c => vraag.filter(v => v[0] === c);
const klik = s => q(s).click();
// A quote (soort 1), order (4) or invoice (0) saved with the given header and lines.
const doc = async (klantId, soort, kop, regels) => {
  const n = await api('factuur_nieuw', { klantId, soort });
  const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
  await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: Object.assign({ datum: '2026-03-02', regelsIncl: false }, kop), regels });
  return n.cardsHandle;
};
const regel = (prijs, hoeveelheid = 1, pct = 21, extra = {}) => Object.assign({ tekst: false, herrekenen: true, omschrijving: 'Werk', hoeveelheid, prijs, pct, korting: 0 }, extra);
const KWAAD = '<img src=x onerror="window.geraakt=1">';
)";

// Passes the recorder to the base class, which puts it in front of each page step. The `if
// (!window.vraag)` guard wraps `api` once, so recorded requests add up across the steps of one
// `draai`; a test that needs a number for one action has to take the count before it and subtract.
// Helpers such as `vragen` and `doc` are constants local to a step, while a value for a later step
// has to be put on `window`.
class DocumentScherm : public vz::toets::NieuweDbScherm {
protected:
    // The recorder uses `api`, so it first waits for `vzKlaar`; a step that skipped that wait
    // could wrap a function that is not there yet.
    DocumentScherm() : NieuweDbScherm(OPNAME) {}
    void SetUp() override {
        NieuweDbScherm::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the code below would go on with a database that may not exist.
        if (HasFatalFailure()) return;
        // Bare numbers (1, 2 ...) instead of a new database's year and kind letter: these
        // tests are about the window, and their texts name the documents so.
        auto c = vz::Db::openen(db().string());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with the
        // numbering half prepared.
        ASSERT_TRUE(c) << c.error();
        // Expected texts further down, such as "Orderbevestiging 1", "Factuur 1" and "Offerte 1",
        // and the pattern `Offerte \d+ gemaakt` rest on these three settings.
        ASSERT_TRUE(c->exec("UPDATE config SET FactuurNummerPrefixMethod = 0, IsUseCardTypePrefix = 0, IsUseDashInCardID = 0"));
    }
};

}  // namespace

// The customer's name is an image tag whose error handler sets `window.geraakt`. A list that put
// the name in as markup would load the broken image and set the flag; a list that puts it in as
// text shows the tag literally.
TEST_F(DocumentScherm, LijstenTellenFilterenEnZettenTekstAlsTekst) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Both scripts run in the same page and on the same database. The first one therefore ends by
    // discarding the quote it left unsaved, and the one customer it made is the one the second
    // script finds in the picker.
    auto r = draai({
        R"(
const k = await api('klant_save', { klant: { Bedrijfsnaam: KWAAD, IsBedrijf: 1 } });
const id = k.klantId;
const verlopen = await doc(id, 1, { vervaldatum: '2026-01-01' }, [regel(10)]);
const zonder = await doc(id, 1, {}, [regel(20)]);
const inMaak = (await api('factuur_nieuw', { klantId: id, soort: 1 })).cardsHandle;
// An order confirmation with an invoice made from it, its status still open.
const order = await doc(id, 4, {}, [regel(30)]);
const f = await api('factuur_uit_offerte', { cardsHandle: order, bedrijf: null, soort: 0 });
const fd = await api('factuur', { cardsHandle: f.cardsHandle, bewerken: true });
await api('factuur_opslaan', { cardsHandle: f.cardsHandle, versie: fd.versie, kop: { datum: '2026-03-03', regelsIncl: false }, regels: [regel(30)] });
toonTab('offertes');
await Offertes.laad();
const telling = s => tekst('#offertes [data-filter=' + s + ']');
Offertes.grid().setFocus(inMaak);
const rijInMaak = Offertes.grid().byKey(inMaak);
const uit = { aangeboden: telling('aangeboden'), verlopen: telling('verlopen'), alle: telling('alle'),
  status: rijInMaak.StatusText, kopie: q('#offKopie').disabled, kopieTitel: q('#offKopie').title, naarOrder: q('#offNaarOrder').disabled,
  statusKnop: q('#offStatus').disabled, openen: q('#offOpen').disabled,
  klant: [...document.querySelectorAll('#offertes tbody td')].some(td => td.textContent.includes('<img src=x')) };
toonTab('orders');
await Orders.laad();
uit.open = tekst('#orders [data-filter=open]');
uit.gefactureerd = tekst('#orders [data-filter=gefactureerd]');
uit.geraakt = !!window.geraakt;
await api('factuur_weggooien', { cardsHandle: inMaak });
return uit;)",
        // A new quote saved while "Geaccepteerd" is chosen: filter and year go back to all and
        // the new quote is chosen.
        R"(
toonTab('offertes');
await Offertes.laad();
Offertes.zetFilter('geaccepteerd');
Offertes.zetJaar('2019');
klik('#lkNieuweOfferte');
await wacht(() => q('.kk-wrap .kk-rij'));
const picker = { tel: tekst('.kk-wrap .kk-tel'), eerste: tekst('.kk-wrap .kk-rij') };
q('.kk-wrap input').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
await wacht(() => q('#factDlg [data-n=prijs]'));
typ(q('#factDlg [data-n=prijs]'), '10');
await wacht(() => vragen('factuur_reken').some(v => v[1].regels[0].prijs === 10));
klik('#factDlg [data-a=opslaan]');
await wacht(() => /^Offerte \d+ gemaakt/.test(toastTekst()));
const melding = toastTekst();
const nieuw = Factuur._staat.handle;
Factuur.sluit();
await wacht(() => Offertes.grid().focusedKey === nieuw);
return { picker, melding, filter: q('#offertes [data-filter=alle]').classList.contains('aan'), jaar: q('#offertes .dl-jaar').value,
  bedrijf: vragen('factuur_nieuw').pop()[1], geraakt: !!window.geraakt };)",
        "@schermafdruk " + afdruk("offertes.png"),
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Each step yields one value, the screenshot included, hence 3 for two scripts and one
    // picture. This has to be an ASSERT because the indexes below would otherwise read past the
    // end.
    ASSERT_EQ(r.waarden.size(), 3u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // Status 2 with a past due date counts as offered and expired; without a due date never.
    EXPECT_EQ(a["aangeboden"], "Aangeboden 2");
    // Of the two saved quotes one has a due date, 2026-01-01, and it counts as expired because the
    // page's today lies after it. The same quote is also in the "Aangeboden 2" above, so the
    // counts of the filters overlap and do not add up to the total.
    EXPECT_EQ(a["verlopen"], "Verlopen 1");
    // Two saved quotes plus the one still being made: an unsaved quote is in the whole list but
    // not under "Aangeboden".
    EXPECT_EQ(a["alle"], "Alle 3");
    EXPECT_EQ(a["status"], "In de maak");
    // What needs a saved document (copy, turn into an order, change the status) is disabled for a
    // quote still being made. Opening stays possible, since that is the way to finish it.
    EXPECT_EQ(a["kopie"], true);
    EXPECT_EQ(a["naarOrder"], true);
    EXPECT_EQ(a["statusKnop"], true);
    EXPECT_EQ(a["openen"], false);
    EXPECT_EQ(a["kopieTitel"], "Deze offerte is nog niet opgeslagen");
    // A real image element has no text, so finding the tag in a cell's `textContent` shows that
    // the name was inserted as text.
    EXPECT_EQ(a["klant"], true);
    // The order's own status is still open, yet the invoice made from it moves it to
    // "Gefactureerd": the count follows the linked invoice, not the status alone.
    EXPECT_EQ(a["open"], "Open 0");
    EXPECT_EQ(a["gefactureerd"], "Gefactureerd 1");
    EXPECT_EQ(a["geraakt"], false);

    // The filter "geaccepteerd" and the year 2019 were chosen because the new quote fits neither.
    // If the window left them in place, the new row would be hidden and the script's wait for
    // `focusedKey === nieuw` would not end.
    const SJson& b = r.waarden[1];
    // The picker shows its count and first row before anything is typed, and Enter in its input
    // takes that first row.
    EXPECT_EQ(b["picker"]["tel"], "1 klant");
    EXPECT_EQ(b["picker"]["eerste"], "<img src=x onerror=\"window.geraakt=1\">");
    EXPECT_EQ(b["melding"].get<std::string>().find("€\u00a012,10 incl. btw") != std::string::npos, true) << b["melding"];
    EXPECT_EQ(b["filter"], true);
    EXPECT_EQ(b["jaar"], "alle");
    // No company in the database: none is chosen and none is sent.
    EXPECT_EQ(b["bedrijf"]["bedrijf"], nullptr);
    // Read at the end of the second script, so it also covers the picker and the document window,
    // which both handled the same name.
    EXPECT_EQ(b["geraakt"], false);
}

// A line's own buttons are off the Tab path. In a new order confirmation Tab goes from the only
// line's "Korting %" to "+ Regel" (not to its "×"); with more lines from a line's last field
// to the next line's first one, a text line's text box included, never to "↑", "↓" or "×". A
// line removed with "×" comes back, at its place and as it was, by "Ongedaan maken" in the
// footer, which has the focus after the removal: Enter brings the line back.
TEST_F(DocumentScherm, TabGaatVanRegelNaarRegelEnEenVerwijderdeRegelKomtTerug) {
    // The steps are collected in a vector first and run in one go. While collecting, the test
    // remembers the index of each step whose answer it needs, and reads the answers by those
    // indexes afterwards.
    VZ_PROGRAMMA_VEREIST("chromium");
    // `waar()` turns the focused element into a short name: "regel 0 korting" for a field in the
    // first line, "plusRegel" for a button with `data-a`, "regel 2 tekst" for a text line's box,
    // and otherwise the element's own text, such as "Ongedaan maken". `korting(i)` focuses that
    // line's discount field, the starting point for a Tab. The text goes in front of each script
    // that uses it, because constants do not survive a step.
    const std::string waar = R"(
const rij = i => q('#factDlg .fd-regels tr[data-i="' + i + '"]');
const waar = () => {
  const a = document.activeElement, tr = a && a.closest('tr[data-i]');
  return (tr ? 'regel ' + tr.dataset.i + ' ' : '') + (a.dataset.a || a.dataset.f || a.dataset.n || a.dataset.r || (a.classList.contains('rtekst') ? 'tekst' : a.textContent.trim()));
};
const korting = i => { const v = rij(i).querySelector('[data-n=korting]'); v.focus(); return waar(); };
)";
    // The order is made through the tab, the button and the picker, not with `api`, so the window
    // is in edit mode with one untouched line. The step ends by focusing that line's discount
    // field, from which the first Tab starts.
    std::vector<std::string> stappen{waar + R"(
await api('klant_save', { klant: { Bedrijfsnaam: 'Zezudo BV', IsBedrijf: 1 } });
toonTab('orders');
await Orders.laad();
klik('#ordNieuw');
await wacht(() => q('.kk-wrap .kk-rij'));
q('.kk-wrap input').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
await wacht(() => q('#factDlg [data-n=prijs]'));
await wachtTotRustig();
return { titel: tekst('#factDlg .fd-titel'), knoppen: [...document.querySelectorAll('#factDlg .fd-regels [data-r]')].map(b => b.tabIndex), van: korting(0) };)"};
    // The Tab is sent as key steps of its own, because a KeyboardEvent made by a script does not
    // move the focus in a browser. One key may take several steps, so later positions are read
    // from `stappen.size()` and not counted by hand.
    const auto tab = [&] { for (auto& t : vz::toets::toets_stappen("Tab", 9)) stappen.push_back(std::move(t)); };
    // Adds a step that reports the focus and returns its index. That index is valid in `r.waarden`
    // too, since each step gives one value.
    const auto waar_nu = [&] { stappen.push_back(waar + "return waar();"); return stappen.size() - 1; };
    tab();
    const std::size_t een = waar_nu();
    // Four lines: two with a product's text, a text line, one more; the second with a price.
    stappen.push_back(waar + R"(
const oms = (i, tekst) => { const m = rij(i).querySelector('rijk-memo'); m.value = tekst; m.dispatchEvent(new Event('input', { bubbles: true })); };
klik('#factDlg [data-a=plusRegel]');
klik('#factDlg [data-a=plusTekst]');
klik('#factDlg [data-a=plusRegel]');
oms(0, 'Montage keuken');
oms(1, 'Werkblad eiken');
oms(2, 'Levering in week 14');
oms(3, 'Afvoer oud blad');
typ(rij(1).querySelector('[data-n=prijs]'), '7,5');
typ(rij(1).querySelector('[data-n=korting]'), '10');
typ(rij(0).querySelector('[data-n=prijs]'), '450');
await wachtTotRustig();
return { regels: Factuur._staat.ed.regels.length, knoppen: [...document.querySelectorAll('#factDlg .fd-regels [data-r]')].every(b => b.tabIndex === -1), van: korting(0) };)");
    // Taken after the push, so the index of the step just added is size - 1. For `weg` and `terug`
    // below the index is taken before the push and is size itself.
    const std::size_t vier = stappen.size() - 1;
    tab();
    const std::size_t naar1 = waar_nu();
    // Moves the focus on to the second line's discount field by script, so the next Tab tests the
    // step from an ordinary line into a text line.
    stappen.push_back(waar + "return korting(1);");
    tab();
    const std::size_t naar2 = waar_nu();
    tab();
    const std::size_t naar3 = waar_nu();
    // The last line's discount field: with no next line, the Tab has to leave the table for "+
    // Regel".
    stappen.push_back(waar + "return korting(3);");
    tab();
    const std::size_t naar_plus = waar_nu();
    const std::size_t weg = stappen.size();
    // Removes the line with index 1, "Werkblad eiken" with price 7,5 and discount 10. Its values
    // differ from those of its neighbours, so the check after the undo can tell whether the right
    // line came back. The lines after it move up by one, which puts the text line at index 1.
    stappen.push_back(waar + R"(
rij(1).querySelector('[data-r=weg]').click();
await wachtTotRustig();
return { regels: Factuur._staat.ed.regels.length, aanbod: tekst('#factDlg .fd-terug'), focus: waar(),
  tweede: Factuur._staat.ed.regels[1].tekst };)");
    // A screenshot is a step as well and takes up a place in `stappen` and in the answers.
    stappen.push_back("@schermafdruk " + afdruk("regels-terug.png") + " 1440x900");
    // Enter goes to whatever has the focus, without a click by the script. The line comes back
    // only if "Ongedaan maken" really received the focus after the removal.
    for (auto& t : vz::toets::toets_stappen("Enter", 13)) stappen.push_back(std::move(t));
    const std::size_t terug = stappen.size();
    stappen.push_back(waar + R"(
const n = vragen('factuur_reken').length;
await wacht(() => vragen('factuur_reken').some(v => v[1].regels.length === 4));
await wachtTotRustig();
const ed = Factuur._staat.ed;
const r = ed.regels[1];
return { regels: ed.regels.length, tweede: [r.omschrijving, r.prijs, r.korting], prijsVeld: rij(1).querySelector('[data-n=prijs]').value,
  focus: waar(), aanbod: tekst('#factDlg .fd-terug'), gewijzigd: ed.gewijzigd };)");
    stappen.push_back("@schermafdruk " + afdruk("regels.png") + " 1440x900");
    auto r = draai(stappen);
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Holds the rule behind the remembered indexes: as many answers as steps, key presses and
    // screenshots included. If one were missing, the checks below would compare the wrong steps.
    ASSERT_EQ(r.waarden.size(), stappen.size()) << r.run.uit;
    const SJson& a = r.waarden[0];
    EXPECT_EQ(a["titel"], "Orderbevestiging 1") << a;
    // The three buttons of the only line. With `tabIndex` -1 they can still be clicked and focused
    // by script, but Tab passes them by.
    EXPECT_EQ(a["knoppen"], SJson::parse("[-1, -1, -1]"));
    EXPECT_EQ(a["van"], "regel 0 korting");
    EXPECT_EQ(r.waarden[een], "plusRegel") << "Tab from the only line goes to \"+ Regel\", not to its \"×\"";
    EXPECT_EQ(r.waarden[vier]["regels"], 4);
    EXPECT_EQ(r.waarden[vier]["knoppen"], true);
    EXPECT_EQ(r.waarden[naar1], "regel 1 productCode");
    EXPECT_EQ(r.waarden[naar2], "regel 2 tekst") << "a text line's text box, not its toolbar";
    EXPECT_EQ(r.waarden[naar3], "regel 3 productCode");
    EXPECT_EQ(r.waarden[naar_plus], "plusRegel");
    const SJson& w = r.waarden[weg];
    EXPECT_EQ(w["regels"], 3);
    // The message counts lines from one, so the line with `data-i` 1 is "Regel 2".
    EXPECT_EQ(w["aanbod"], "Regel 2 verwijderd Ongedaan maken");
    EXPECT_EQ(w["focus"], "Ongedaan maken");
    EXPECT_EQ(w["tweede"], true) << "the text line moved up";
    const SJson& t = r.waarden[terug];
    EXPECT_EQ(t["regels"], 4);
    // The state holds the price and discount as numbers, while the field below shows the price in
    // Dutch notation, "7,5". Checking both shows that the undo restored the state and the screen.
    EXPECT_EQ(t["tweede"], SJson::parse(R"(["Werkblad eiken", 7.5, 10])"));
    EXPECT_EQ(t["prijsVeld"], "7,5");
    // The undo button disappears when used, so the focus needs a new place: the first field of the
    // restored line.
    EXPECT_EQ(t["focus"], "regel 1 productCode");
    EXPECT_EQ(t["aanbod"], "");
    // Bringing the line back does not reset the changed mark, as the other edits are still
    // unsaved.
    EXPECT_EQ(t["gewijzigd"], true);
}

// Follows one customer through the edit mode: number entry, the excl./incl. switch, late answers
// and saving in the first script; reverse charge, templates, cancelling and failed opening in the
// second. The customer passes from one to the other on `window.klant`.
TEST_F(DocumentScherm, BewerkenLeestGetallenRekentOpnieuwEnBewaart) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // For the late answer, `vertraag` holds back one request: the recorder clears it at the first
    // match, so the request for quantity 5 waits while the one for 4 goes through. `loslaten()`
    // then delivers the answer for 5 last. Prices are checked by waiting for a request that
    // carries the number read: "1.234,5" has to arrive as 1234.5, or the wait does not end.
    auto r = draai({
        R"(
const k = await api('klant_save', { klant: { Bedrijfsnaam: 'Zezudo BV', IsBedrijf: 1 } });
window.klant = { KlantID: k.klantId, Bedrijfsnaam: 'Zezudo BV' };
const h = await doc(k.klantId, 1, {}, [regel(12.5, 3, 21, { kostExcl: 10 }), regel(7.25, 2, 9)]);
window.h = h;
await Factuur.open({ CardsHandle: h, FullCardID: '1' });
Factuur.bewerk();
await wacht(() => q('#factDlg [data-n=prijs]') && vragen('factuur_reken').length);
const eerste = vragen('factuur_reken')[0][1].regels[0];
const prijs = () => q('#factDlg tr[data-i="0"] [data-n=prijs]');
const rekenMet = p => wacht(() => vragen('factuur_reken').some(v => v[1].regels[0].prijs === p));
typ(prijs(), '1.234,5'); await rekenMet(1234.5);
typ(prijs(), '12,5'); await rekenMet(12.5);
await wacht(() => !q('#factDlg tr.dim'));
const voor = vragen('factuur_reken').length;
typ(prijs(), 'abc');
await wachtTotRustig();
const fout = { melding: tekst('#factDlg .fd-melding'), gemarkeerd: prijs().classList.contains('fd-fout'), vragen: vragen('factuur_reken').length - voor };
typ(prijs(), '12,5');
await wacht(() => vragen('factuur_reken').length > voor && !q('#factDlg tr.dim') && tekst('#factDlg .fd-melding') !== fout.melding);
const totaalExcl = tekst('#factDlg .fd-totalen .som');
// To incl.: each unchanged line shows its unit price excl. times (1 + rate), rounded to 4 decimals.
q('#factDlg [name=fdModus][value=incl]').click();
q('#factDlg [name=fdModus][value=incl]').dispatchEvent(new Event('change', { bubbles: true }));
const n = vragen('factuur_reken').length;
await wacht(() => vragen('factuur_reken').length > n && !q('#factDlg tr.dim'));
await wachtTotRustig();
const incl = { prijs0: prijs().value, prijs1: q('#factDlg tr[data-i="1"] [data-n=prijs]').value, totaal: tekst('#factDlg .fd-totalen .som') };
// An older answer that arrives after a newer change is dropped.
window.vertraag = c => c === 'factuur_reken';
const aantal = () => q('#factDlg tr[data-i="0"] [data-n=hoeveelheid]');
const n5 = vragen('factuur_reken').length;
typ(aantal(), '5');
await wacht(() => vastgehouden.length);
typ(aantal(), '4');
// The newer answer is in; then the older one comes.
await wacht(() => vragen('factuur_reken').length >= n5 + 2 && !q('#factDlg tr.dim'));
await wachtTotRustig();
loslaten();
await wachtTotRustig();
const laat = tekst('#factDlg tr[data-i="0"] .fd-tot');
klik('#factDlg [data-a=opslaan]');
await wacht(() => toastTekst().startsWith('Opgeslagen'));
await wacht(() => q('#factDlg [data-a=bewerk]'));
return { eerste, fout, totaalExcl, incl, laat, opgeslagen: toastTekst(), bekeken: !!q('#factDlg [data-a=bewerk]') };)",
        "@schermafdruk " + afdruk("bewerken.png"),
        R"(
// Reverse charge on a document that shows incl.: it opens in excl. with incl. disabled;
// turning it off gives the 0 % lines the default rate.
const h2 = await doc(klant.KlantID, 0, { verlegd: true, regelsIncl: true }, [regel(100, 1, 0), regel(50, 1, 0)]);
Factuur.sluit();
await Factuur.open({ CardsHandle: h2, FullCardID: '2' });
Factuur.bewerk();
await wacht(() => q('#factDlg [data-i=verlegd]'));
const verlegd = { excl: q('#factDlg [name=fdModus][value=excl]').checked, inclUit: q('#factDlg [name=fdModus][value=incl]').disabled };
const n = vragen('factuur_reken').length;
q('#factDlg [data-i=verlegd]').click();
await wacht(() => vragen('factuur_reken').length > n && vragen('factuur_reken').slice(n).some(v => !v[1].kop.verlegd));
verlegd.pcts = vragen('factuur_reken').pop()[1].regels.map(r => r.pct);
// An intro template replaces the empty intro text without a question.
await api('tekstsjabloon_bewaren', { soort: 'intro', naam: 'Welkom', tekst: 'Beste <b>klant</b>,' });
klik('#factDlg [data-sjabloon=intro]');
await wacht(() => [...document.querySelectorAll('.dl-menu button')].find(b => b.textContent.startsWith('Welkom')));
[...document.querySelectorAll('.dl-menu button')].find(b => b.textContent.startsWith('Welkom')).click();
await wacht(() => q('#factDlg rijk-memo[data-k=intro]').value === 'Beste <b>klant</b>,');
verlegd.intro = q('#factDlg rijk-memo[data-k=intro]').value;
klik('#factDlg [data-a=annuleer]');
await wacht(() => q('dialog.bevestig .ja'));
verlegd.vraag = tekst('dialog.bevestig .bevestig-tekst');
klik('dialog.bevestig .ja');
await wacht(() => q('#factDlg [data-a=bewerk]'));
Factuur.sluit();
// A new invoice with only its untouched empty line is refused without a request.
await Factuur.nieuw(klant, 0);
await wacht(() => q('#factDlg [data-n=prijs]'));
const opslaanVoor = vragen('factuur_opslaan').length;
klik('#factDlg [data-a=opslaan]');
const leeg = { melding: tekst('#factDlg .fd-melding'), vragen: vragen('factuur_opslaan').length - opslaanVoor };
klik('#factDlg [data-a=annuleer]');
await wacht(() => !Factuur.isOpen());
leeg.weg = toastTekst();
// Cancel on a changed new quote asks first.
await Factuur.nieuw(klant, 1);
await wacht(() => q('#factDlg [data-n=prijs]'));
typ(q('#factDlg [data-n=prijs]'), '5');
klik('#factDlg [data-a=annuleer]');
await wacht(() => q('dialog.bevestig .ja'));
const vraagNieuw = tekst('dialog.bevestig .bevestig-tekst');
klik('dialog.bevestig .ja');
await wacht(() => !Factuur.isOpen());
const weggegooid = toastTekst();
// A credit note or a credited invoice cannot be credited.
Factuur.crediteren({ CardsHandle: h2, CardType: 0, IsCredit: 1, FullCardID: '9' });
const credit = toastTekst();
// A made document that cannot be opened for editing is discarded.
const opnemer = window.api;
window.api = (cmd, args) => (cmd === 'factuur' && args.bewerken ? Promise.reject('Kapot') : opnemer(cmd, args));
await Factuur.nieuw(klant, 0);
window.api = opnemer;
const kapot = { melding: toastTekst(), open: Factuur.isOpen() };
// The discard is not awaited by the window: look until it has gone through.
await wachtTotRustig();
kapot.rijen = (await api('facturen', { klantId: klant.KlantID })).rows.length;
return { verlegd, leeg, vraagNieuw, weggegooid, credit, kapot, weggooien: vragen('factuur_weggooien').length };)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 3u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // The stored cost of the whole line (30.00 on quantity 3) is edited per unit.
    EXPECT_DOUBLE_EQ(a["eerste"]["kostExcl"].get<double>(), 10.0);
    // The text "abc" is no number; the message names the line, counted from one.
    EXPECT_EQ(a["fout"]["melding"], "Regel 1: geen geldig getal.");
    EXPECT_EQ(a["fout"]["gemarkeerd"], true);
    // While a field holds invalid text no recalculation is sent, so the server does not see a
    // guessed or older value in its place.
    EXPECT_EQ(a["fout"]["vragen"], 0);
    // 12,5 × 1,21 = 15,125, shown without a trailing zero.
    EXPECT_EQ(a["incl"]["prijs0"], "15,125");
    // 7,25 × 1,09 = 7,9025. This uses all four decimals; rounding unit prices to cents would lose
    // the last two and could shift the total.
    EXPECT_EQ(a["incl"]["prijs1"], "7,9025");
    // Switching the mode restates the unit prices; the amount to pay has to stay as it was.
    EXPECT_EQ(a["incl"]["totaal"], a["totaalExcl"]);
    // 4 × 15,125 incl.: the answer for 5 came later and was dropped.
    EXPECT_EQ(a["laat"], "€\u00a060,50");
    // `rfind` with start position 0 can match only at the very beginning, so a result of 0 means
    // the toast starts with this text. The amount after it is left open.
    EXPECT_EQ(a["opgeslagen"].get<std::string>().rfind("Opgeslagen · €\u00a0", 0), 0u) << a["opgeslagen"];
    EXPECT_NE(a["opgeslagen"].get<std::string>().find(" incl. btw"), std::string::npos);
    // The edit button is back, so saving has returned the window to view mode without closing it.
    EXPECT_EQ(a["bekeken"], true);

    // Index 2, because the screenshot between the two scripts holds index 1.
    const SJson& b = r.waarden[2];
    // The invoice was saved with both reverse charge and prices incl. VAT. Reverse-charged lines
    // carry no VAT, so the window opens it in excl. and ignores the stored choice.
    EXPECT_EQ(b["verlegd"]["excl"], true);
    EXPECT_EQ(b["verlegd"]["inclUit"], true);
    // Taken from the last recalculation request, so this is what the page sent after the box was
    // cleared: both lines went from 0 to 21.
    EXPECT_EQ(b["verlegd"]["pcts"], SJson::parse("[21, 21]"));
    EXPECT_EQ(b["verlegd"]["intro"], "Beste <b>klant</b>,");
    // The question names the document whose changes go.
    EXPECT_TRUE(std::regex_match(b["verlegd"]["vraag"].get<std::string>(),
                                 std::regex("De wijzigingen in “Factuur \\S+” zijn nog niet opgeslagen\\. Wijzigingen weggooien\\?")))
        << b["verlegd"]["vraag"];
    // A new invoice starts with one empty line, and an untouched one does not count as a line. The
    // message also tells how to get rid of the document, which already exists in the database at
    // this point.
    EXPECT_EQ(b["leeg"]["melding"], "Een factuur zonder regels wordt niet bewaard: voeg een regel toe. Annuleren gooit hem weg.");
    EXPECT_EQ(b["leeg"]["vragen"], 0);
    // Cancelling an untouched new document asks nothing: the script waits for the window to close
    // without answering a question. Once something has been typed, the question below comes first.
    EXPECT_EQ(b["leeg"]["weg"], "Nieuwe factuur niet bewaard");
    EXPECT_EQ(b["vraagNieuw"], "Nieuwe offerte weggooien?");
    EXPECT_EQ(b["weggegooid"], "Nieuwe offerte niet bewaard");
    // Here `crediteren` gets a row marked `IsCredit` 1, although the stored invoice is not
    // credited. The refusal comes from the row that is passed in.
    EXPECT_EQ(b["credit"], "Deze factuur is al gecrediteerd, of is zelf een creditfactuur.");
    // The script makes only the request that opens the document for editing fail, after the new
    // invoice has been created. The window has to show the error, stay closed and clear up that
    // invoice.
    EXPECT_EQ(b["kapot"]["melding"], "Kapot");
    EXPECT_EQ(b["kapot"]["open"], false);
    // Only the saved quote and the reverse-charged invoice are left of the customer's documents.
    EXPECT_EQ(b["kapot"]["rijen"], 2);
    // The untouched invoice, the changed quote and the invoice that could not be opened.
    // Cancelling the edit of the saved reverse-charged invoice is not among them: that drops the
    // changes and keeps the document.
    EXPECT_EQ(b["weggooien"], 3);
}

// The recalculation's message carries only what the calculation reads; its answer must be the
// one of the whole lines, for every kind of line and header: stored and kept, edited, text,
// subtotal, deducted, discounted, negative, at a fraction of a cent, service and goods at 0 %
// to a business abroad in the EU, export, with costs; in excl. and incl., with an invoice
// discount, and with the reverse charge turned on.
TEST_F(DocumentScherm, HerrekenenStuurtAlleenWatHetLeestEnRekentAlsMetHeleRegels) {
    // Runs in three parts: a first run makes the document with `api`, the database is then changed
    // directly for what the script did not set, and a second run opens the result and compares the
    // two ways of calculating after each change.
    VZ_PROGRAMMA_VEREIST("chromium");
    auto eerst = draai({R"(
const b = await api('bedrijf_opslaan', { bedrijfsnaam: 'Zonnewit BV', landId: 146 });
const k = await api('klant_save', { klant: { Bedrijfsnaam: 'Vaduro NV', IsBedrijf: 1 } });
const h = await doc(k.klantId, 0, { factuurkorting: 2.5 }, [
  regel(12.5, 3, 21, { kostExcl: 4, kostIncl: 4.84, productCode: 'A1', eenheid: 'uur', aantekening: '<p>Let op</p>' }),
  regel(80, 2, 21, { korting: 10 }), regel(0.00999, 7, 9), regel(19.95, -2, 21),
  { tekst: true, herrekenen: true, omschrijving: '<p>Alleen tekst</p>', hoeveelheid: 0, prijs: 0, pct: 0, korting: 0 },
  regel(250, 1, 0, { isDienst: true }), regel(40, 3, 0), regel(60, 1, 21, { isExport: true }),
  regel(50, 1, 21), regel(30, 1, 21)]);
const ander = await doc(k.klantId, 0, {}, [regel(5)]);
return [h, ander, b.bedrijf ? b.bedrijf.id : b.id];)"});
    ASSERT_EQ(eerst.run.code, 0) << eerst.run.fout << eerst.run.uit;
    ASSERT_EQ(eerst.waarden.size(), 1u);
    // The handles are carried over in C++ and written into the second script as text, as the two
    // runs share no variables.
    const std::int64_t handle = eerst.waarden[0][0].get<std::int64_t>(), ander = eerst.waarden[0][1].get<std::int64_t>();
    {
        // A Dutch seller, the document in Belgium; the ninth line a subtotal, the tenth deducted
        // from another invoice.
        auto d = vz::Db::openen(db().string());
        ASSERT_TRUE(d) << d.error();
        // The buyer's country together with the seller's decides what a 0 % line means. Without
        // both, the lines for service and goods would not get the codes for a delivery within the
        // EU that are expected below.
        ASSERT_TRUE(d->uitvoeren("UPDATE cards SET LandID = 18, CompanyID = ?1 WHERE CardsHandle = ?2",
                                 eerst.waarden[0][2].get<std::int64_t>(), handle));
        // In `SortOrder`, so the positions are those of the list in the script: index 8 is the
        // line of 50 and index 9 the line of 30.
        std::vector<std::int64_t> regels;
        auto s = d->prepare("SELECT UniquePK FROM cardlines WHERE CardsHandle = ?1 ORDER BY SortOrder");
        ASSERT_TRUE(s) << s.error();
        s->bind(1, handle);
        // `rij` is false on an error and `*rij` is false after the last row; both end the loop. A
        // read that breaks off halfway therefore shows up as a wrong count in the check that
        // follows.
        for (auto rij = s->stap(); rij && *rij; rij = s->stap()) regels.push_back(s->geheel(0));
        ASSERT_EQ(regels.size(), 10u);
        ASSERT_TRUE(d->uitvoeren("UPDATE cardlines SET CardLineType = 1 WHERE UniquePK = ?1", regels[8]));
        ASSERT_TRUE(d->uitvoeren("UPDATE cardlines SET CardsHandleInMindering = ?1 WHERE UniquePK = ?2", ander, regels[9]));
    }
    // `vergelijk` sends the complete lines to the same calculation and compares that answer, as
    // JSON text, with the one the window holds. It takes the window's own message from the
    // recording first, because its own request is recorded as well and would then be the last.
    // `nieuweVraag` waits for a new request and for the dimmed rows to clear, so each comparison
    // is made on a finished answer.
    auto r = draai({R"(
await Factuur.open({ CardsHandle: )" + std::to_string(handle) + R"(, FullCardID: '1' });
Factuur.bewerk();
await wacht(() => q('#factDlg [data-n=prijs]') && vragen('factuur_reken').length && !q('#factDlg tr.dim'));
await wachtTotRustig();
// The whole lines as the window holds them, without its own bookkeeping (keys with _).
const heel = ed => ({ cardsHandle: ed.handle, kop: { ...ed.kop },
  regels: ed.regels.map(r => Object.fromEntries(Object.entries(r).filter(([s]) => !s.startsWith('_')))) });
const vergelijk = async () => {
  await wachtTotRustig();
  const ed = Factuur._staat.ed;
  const bericht = vragen('factuur_reken').pop()[1];
  return { gelijk: JSON.stringify(await api('factuur_reken', heel(ed))) === JSON.stringify(ed.antwoord),
    totaal: tekst('#factDlg .fd-totalen .som'), kopSleutels: Object.keys(bericht.kop).sort(),
    regelSleutels: [...new Set(bericht.regels.flatMap(Object.keys))].sort(), aantal: ed.antwoord.totalen.aantal,
    codes: ed.antwoord.regels.map(u => u.btwCode) };
};
const nieuweVraag = async doe => { const n = vragen('factuur_reken').length; doe(); await wacht(() => vragen('factuur_reken').length > n && !q('#factDlg tr.dim')); };
const uit = { geopend: await vergelijk() };
// One line edited: recalculated; the others keep their stored amounts.
await nieuweVraag(() => typ(q('#factDlg tr[data-i="1"] [data-n=hoeveelheid]'), '3'));
uit.bewerkt = await vergelijk();
await nieuweVraag(() => typ(q('#factDlg [data-i=factuurkorting]'), '7,5'));
uit.korting = await vergelijk();
await nieuweVraag(() => { const m = q('#factDlg [name=fdModus][value=incl]'); m.click(); m.dispatchEvent(new Event('change', { bubbles: true })); });
uit.incl = await vergelijk();
await nieuweVraag(() => q('#factDlg [data-i=verlegd]').click());
uit.verlegd = await vergelijk();
klik('#factDlg [data-a=opslaan]');
await wacht(() => toastTekst().startsWith('Opgeslagen'));
uit.opgeslagen = vragen('factuur_opslaan').pop()[1].regels.map(r => r.omschrijving).filter(Boolean).length;
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // The script sorts the keys, so this list has to be in alphabetical order too; the header must
    // have exactly these four.
    const SJson kop = SJson::parse(R"(["factuurkorting","factuurkortingIsBedrag","regelsIncl","verlegd"])");
    // The keys a line may have, not the ones it must have: fields that are false or 0 can be left
    // out, so the set differs with the lines.
    const SJson regel = SJson::parse(R"(["herrekenen","hoeveelheid","isDienst","isExport","korting","kostExcl","kostIncl","pct","prijs","tekst","uniquePk"])");
    for (const char* stap : {"geopend", "bewerkt", "korting", "incl", "verlegd"}) {
        const SJson& s = a[stap];
        EXPECT_EQ(s["gelijk"], true) << stap;
        EXPECT_EQ(s["kopSleutels"], kop) << stap;
        // No text, product or delivery field goes with a line (a false or 0 stays out as well).
        for (const auto& sleutel : s["regelSleutels"])
            EXPECT_NE(std::find(regel.begin(), regel.end(), sleutel), regel.end()) << stap << " " << sleutel;
        // Keeps the loop above from passing on an empty list: at least 8 of the 11 permitted keys
        // must have been sent.
        EXPECT_GE(s["regelSleutels"].size(), 8u) << stap;
        // Eight ordinary lines count (the text line and the subtotal do not).
        EXPECT_EQ(s["aantal"], 8) << stap;
    }
    // Service and goods at 0 % to a business in another EU country, and the export line.
    EXPECT_EQ(a["geopend"]["codes"][5], 9);
    // Codes are read by position in the script's list: index 5 is the service of 250, index 6 the
    // goods of 3 × 40, both at 0 %. They differ in `isDienst`, so this pair fails if that field is
    // dropped from the message.
    EXPECT_EQ(a["geopend"]["codes"][6], 8);
    // The export line was entered at 21 %; its code comes from `isExport`, which therefore has to
    // go along as well.
    EXPECT_EQ(a["geopend"]["codes"][7], 10);
    EXPECT_EQ(a["verlegd"]["codes"][0], 6);
    // Each change moved the totals, so each comparison was of another answer.
    EXPECT_NE(a["bewerkt"]["totaal"], a["geopend"]["totaal"]);
    EXPECT_NE(a["korting"]["totaal"], a["bewerkt"]["totaal"]);
    // Compared with the incl. stage, the one just before it. Between the discount and the incl.
    // stage there is no such check, since switching the mode is not meant to change the total.
    EXPECT_NE(a["verlegd"]["totaal"], a["incl"]["totaal"]);
    // Saving still sends every line's texts.
    EXPECT_EQ(a["opgeslagen"], 10);
}

// Nothing in this test sends the invoice: the log rows written below are what makes the window
// treat it as sent. The second invoice gets no rows and serves for the view of a base invoice.
TEST_F(DocumentScherm, VerstuurdeFactuurBlijftInBeeldEnHistorieVouwt) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto eerst = draai({R"(
const k = await api('klant_save', { klant: { Bedrijfsnaam: KWAAD, IsBedrijf: 1 } });
return [await doc(k.klantId, 0, {}, [regel(100, 2)]), await doc(k.klantId, 0, {}, [regel(10)])];)"});
    ASSERT_EQ(eerst.run.code, 0) << eerst.run.fout;
    ASSERT_EQ(eerst.waarden.size(), 1u);
    const std::int64_t handle = eerst.waarden[0][0].get<std::int64_t>(), basis = eerst.waarden[0][1].get<std::int64_t>();
    {
        auto d = vz::Db::openen(db().string());
        ASSERT_TRUE(d) << d.error();
        // The second invoice becomes the base invoice of a recurring schedule.
        auto b = d->uitvoeren("UPDATE cards SET CardStatus = 5 WHERE CardsHandle = ?1", basis);
        ASSERT_TRUE(b) << b.error();
        // Six entries, the newest an e-mail prepared in the mail program.
        for (int i = 1; i <= 6; ++i) {
            // For i = 2 this gives category 4, "2026-03-02 10:02:00" and "Regel 2"; for i = 6
            // category 7, "2026-03-06 10:06:00" and "Klaargezet". The digit is pasted behind a
            // fixed 0, so the dates are valid up to i = 9. The markup in the last column checks
            // that the history shows names as text.
            auto u = d->uitvoeren(
                "INSERT INTO cardactionlog (CardsHandle, LoginUserID, Category, EventDate, Omschrijving, ExtraInfo, Door) "
                "VALUES (?1, 0, ?2, ?3, ?4, '', ?5)",
                handle, std::int64_t(i == 6 ? 7 : 4), std::string("2026-03-0") + std::to_string(i) + " 10:0" + std::to_string(i) + ":00",
                std::string(i == 6 ? "Klaargezet" : "Regel ") + (i == 6 ? "" : std::to_string(i)), std::string("<b>Zoz</b>"));
            ASSERT_TRUE(u) << u.error();
        }
    }
    auto r = draai({
        R"(
await Factuur.open({ CardsHandle: )" + std::to_string(handle) + R"(, FullCardID: '1' });
await wacht(() => q('#factDlg .fd-hist'));
const hist = { regels: document.querySelectorAll('#factDlg .fd-hist > .fd-hregel').length, meer: tekst('#factDlg .fd-hist-meer'),
  eerste: tekst('#factDlg .fd-hregel'), knoppen: [...document.querySelectorAll('#factDlg .fd-knoppen button')].map(b => b.textContent) };
Factuur.bewerk();
await wacht(() => toastTekst().startsWith('Deze factuur is al verstuurd'));
await wachtTotRustig();
return { hist, melding: toastTekst(), sluit: vragen('factuur_sluit').length, bewerkt: !!q('#factDlg [data-n=prijs]'),
  titel: tekst('#factDlg .fd-titel'), adres: tekst('#factDlg .fd-adres b'), geraakt: !!window.geraakt };)",
        R"(
Factuur.sluit();
await Factuur.open({ CardsHandle: )" + std::to_string(basis) + R"(, FullCardID: '2' });
await wacht(() => q('#factDlg .fd-totalen'));
return { titel: tekst('#factDlg .fd-titel'), knoppen: [...document.querySelectorAll('#factDlg .fd-knoppen button')].map(b => b.textContent),
  blokken: [...document.querySelectorAll('#factDlg .fd-blok h4')].map(h => h.textContent) };)",
        "@schermafdruk " + afdruk("venster.png"),
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 3u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // The selector counts direct children only, so rows inside the fold are left out: 5 of the 6
    // are in view and the button below names the remaining one.
    EXPECT_EQ(a["hist"]["regels"], 5);
    EXPECT_EQ(a["hist"]["meer"], "Nog 1 eerder");
    // The newest entry stands first, although it was inserted last. Its category gives the
    // sentence, the date is turned from ISO into dd-mm-yyyy, and the tags around the name stay
    // visible as text.
    EXPECT_EQ(a["hist"]["eerste"], "E-mail klaargezet in het mailprogramma 06-03-2026 10:06 · <b>Zoz</b>");
    // "Bewerken" is still offered on a sent invoice; the refusal comes when it is pressed, with
    // the message checked next.
    EXPECT_EQ(a["hist"]["knoppen"], SJson::parse(R"(["Voorbeeld en versturen", "Pakbon", "Termijnen", "Betaald", "Crediteren", "Kopiëren…", "Bewerken"])"));
    EXPECT_EQ(a["melding"], "Deze factuur is al verstuurd (afgedrukt, pdf, e-mail of PEPPOL) en kan niet meer gewijzigd worden. Maak een creditfactuur (knop Crediteren).");
    // The lock is given back at once and the window stays in view mode.
    EXPECT_EQ(a["sluit"], 1);
    // No price field has appeared, so the refused edit left no half-opened edit mode behind.
    EXPECT_EQ(a["bewerkt"], false);
    EXPECT_EQ(a["titel"], "Factuur 1");
    EXPECT_EQ(a["adres"], "<img src=x onerror=\"window.geraakt=1\">");
    EXPECT_EQ(a["geraakt"], false);
    // A base invoice: no number, only a preview, neither payments nor an empty history.
    const SJson& b = r.waarden[1];
    // This invoice has a number too, but status 5 makes the window show a fixed title without it.
    EXPECT_EQ(b["titel"], "Basisfactuur");
    EXPECT_EQ(b["knoppen"], SJson::parse(R"(["Voorbeeld", "Bewerken"])"));
    EXPECT_EQ(b["blokken"], SJson::array());
}

// Draft `c` is turned into an invoice first and a quote second, and both results are saved; draft
// `leeg` stays as it is. That gives one draft for each of the two counts.
TEST_F(DocumentScherm, ConceptTweeKeerOmgezetToontLaatsteEnBeide) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({
        R"(
const k = await api('klant_save', { klant: { Bedrijfsnaam: KWAAD, IsBedrijf: 1 } });
const c = await doc(k.klantId, 3, {}, [regel(40, 2)]);
const leeg = await doc(k.klantId, 3, {}, [regel(5)]);
const maak = async (naar, datum) => {
  const n = await api('concept_omzetten', { cardsHandle: c, naar, bedrijf: null });
  const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
  await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: { datum, regelsIncl: false }, regels: [regel(40, 2)] });
};
await maak(0, '2026-03-03');
await maak(1, '2026-03-04');
toonTab('concepten');
await Concepten.laad();
Concepten.zetFilter('alle');
Concepten.grid().setFocus(c, true);
await wacht(() => q('#concepten .dl-paneel [data-open]'));
const rij = Concepten.grid().byKey(c);
return { status: rij.StatusText, omgezet: rij.OmgezetTekst, open: tekst('#concepten [data-filter=open]'), omgezetTel: tekst('#concepten [data-filter=omgezet]'),
  paneel: [...document.querySelectorAll('#concepten .dl-paneel [data-open]')].map(b => b.textContent),
  kop: tekst('#concepten .dl-paneel h4:last-of-type'), geraakt: !!window.geraakt };)",
        "@schermafdruk " + afdruk("concepten.png"),
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // The status names the latest conversion, the quote, while the text below lists both in the
    // order they were made.
    EXPECT_EQ(a["status"], "Naar offerte");
    EXPECT_EQ(a["omgezet"], "Factuur 1, Offerte 1");
    // This is `leeg`, the draft that was not converted.
    EXPECT_EQ(a["open"], "Open 1");
    // Counts drafts and not the documents made from them: `c` was converted twice and counts once.
    EXPECT_EQ(a["omgezetTel"], "Omgezet 1");
    EXPECT_EQ(a["paneel"], SJson::parse(R"(["Factuur 1", "Offerte 1"])"));
    // The panel keeps offering conversion after two of them, so a converted draft is not closed.
    EXPECT_EQ(a["kop"], "Nog een keer omzetten naar");
    EXPECT_EQ(a["geraakt"], false);
}
