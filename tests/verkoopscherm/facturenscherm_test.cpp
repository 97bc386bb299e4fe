// The main screen's document list through the real window, on a new database: a customer's
// documents under the customer list, a new invoice with F5 for the customer in focus, Enter
// to open it again, and a payment that changes its state in the list, without a reload.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/db.h"
#include "gereedschap.h"
#include "nieuwedbscherm.h"

using vz::toets::SJson;

namespace {

// Drives the customer tab in a Chromium page on a new database and compares what the page's
// scripts return with expected values. BEGIN is the script prologue: it wraps window.api so a test
// can read which commands were sent, and defines helpers that make documents through the api and
// find their rows in the list. Each test hands draai an ordered list of scripts and screenshot
// steps. Values a later script needs are kept on window, and waarden holds one entry per step,
// screenshots included, so its indexes count both.
const std::string BEGIN = R"(
await wacht(() => window.vzKlaar);
if (!window.vraag) {
  window.vraag = [];
  const echt = window.api;
  window.api = async (cmd, args) => { window.vraag.push([cmd, JSON.parse(JSON.stringify(args ?? {}))]); return echt(cmd, args); };
}
const vragen = c => vraag.filter(v => v[0] === c);
const klik = s => q(s).click();
const toets = (doel, key) => doel.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
const doc = async (klantId, soort, regels) => {
  const n = await api('factuur_nieuw', { klantId, soort });
  const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
  await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: { datum: '2026-03-02', regelsIncl: false }, regels });
  return n.cardsHandle;
};
const regel = (omschrijving, prijs, hoeveelheid = 1) => ({ tekst: false, herrekenen: true, omschrijving, hoeveelheid, prijs, pct: 21, korting: 0 });
const lijst = () => [...document.querySelectorAll('#klanten .fa-grid tbody tr[data-i]')];
// The list's row of a document (by its handle) and its cells' texts.
const rijVan = h => { const g = Facturen.grid(); const i = g.view.findIndex(r => r.CardsHandle === h); return i < 0 ? null : q('#klanten .fa-grid tbody tr[data-i="' + i + '"]'); };
const cellen = h => { const tr = rijVan(h); return tr ? [...tr.cells].map(c => c.textContent) : null; };
)";

class FacturenScherm : public vz::toets::NieuweDbScherm {
protected:
    // The guard on window.vraag in BEGIN keeps window.api from being wrapped twice in one page,
    // which would log a call twice and empty the earlier log. The JSON round trip stores a copy,
    // so a later change to the arguments can't alter the record. The doc helper opens the new
    // document for editing first, because the save has to pass on the versie it read there.
    FacturenScherm() : NieuweDbScherm(BEGIN) {}
};

}  // namespace

// The list first shows customer b's single document, so the later wait for two rows under a proves
// that moving the focus refreshed it. After the price is typed, the script saves only once a
// factuur_reken call carrying 0.3334 has been logged and no line is dimmed. The customer's
// NumberOfCards is read before F5, and the wait ends when it is exactly one higher.
TEST_F(FacturenScherm, KlantKiezenF5FactuurOpenenEnBetalenZonderHerladen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The first script leaves the new invoice's handle in window.nieuw, and the second finds the
    // row again through it. There the payment dialog first gets 'abc', and the message is read
    // straight after the click, without a wait, so the page has to refuse the input at once. The
    // dialog must then still accept the button for the full amount, and the list has to show
    // 'Betaald' while the invoice window is still open.
    auto r = draai({
        R"(
const a = (await api('klant_save', { klant: { Bedrijfsnaam: 'Bakkerij De Korenaar', IsBedrijf: 1 } })).klantId;
const b = (await api('klant_save', { klant: { Bedrijfsnaam: 'Fietsenmaker Van Dijk', IsBedrijf: 1 } })).klantId;
await doc(a, 0, [regel('Broodkratten', 125, 4)]);
await doc(a, 1, [regel('Onderhoud oven', 480, 2)]);
await doc(b, 0, [regel('Reparatie', 60)]);
toonTab('klanten');
await reloadKlanten(b);
await wacht(() => lijst().length === 1 && tekst('#klanten .fa-kop').includes('Van Dijk'));
klantGrid.setFocus(a, true);
await wacht(() => lijst().length === 2 && tekst('#klanten .fa-kop').includes('Korenaar'));
const uit = { kop: tekst('#klanten .fa-kop'), soorten: lijst().map(tr => tr.cells[1].textContent).sort(),
  telVoor: klantGrid.byKey(a).NumberOfCards, a };
toets(klantGrid.scroll, 'F5');
await wacht(() => q('#factDlg [data-n=prijs]'));
uit.voorKlant = vragen('factuur_nieuw').pop()[1].klantId;
typ(q('#factDlg [data-n=prijs]'), '0,3334');
await wacht(() => vragen('factuur_reken').some(v => v[1].regels[0].prijs === 0.3334) && !q('#factDlg tr.dim'));
klik('#factDlg [data-a=opslaan]');
await wacht(() => /gemaakt|Opgeslagen/.test(toastTekst()) && q('#factDlg [data-a=bewerk]'));
window.nieuw = Factuur._staat.handle;
Factuur.sluit();
await wacht(() => lijst().length === 3 && klantGrid.byKey(a) && klantGrid.byKey(a).NumberOfCards === uit.telVoor + 1);
uit.telNa = klantGrid.byKey(a).NumberOfCards;
const d = await api('factuur', { cardsHandle: window.nieuw });
uit.prijs = d.regels.rows[0][d.regels.columns.indexOf('EenheidsPrijsExclBTW')];
uit.cellen = cellen(window.nieuw);
uit.zonderHerladen = !!window.vraag;
return uit;)",
        "@schermafdruk " + afdruk("facturenlijst.png"),
        R"(
rijVan(window.nieuw).click();
toets(q('#klanten .fa-grid .grid-scroll'), 'Enter');
await wacht(() => Factuur.isOpen() && q('#factDlg [data-a=betalingen]'));
const geopend = Factuur._staat.handle === window.nieuw;
klik('#factDlg [data-a=betalingen]');
await wacht(() => q('.betdlg[open] [data-v=bedrag]'));
typ('.betdlg [data-v=bedrag]', 'abc');
klik('.betdlg [data-a=registreer]');
const ongeldig = tekst('.betdlg .bet-melding');
klik('.betdlg [data-a=volledig]');
await wacht(() => !Betalingen.isOpen());
await wacht(() => cellen(window.nieuw) && cellen(window.nieuw)[2] === 'Betaald');
Factuur.sluit();
// The series of the list's documents (the search filter applied): the invoices' numbers begin
// with "F" and the year they were made in.
typ('#findFacturen', (await api('factuur', { cardsHandle: window.nieuw })).kop.FullCardID.slice(0, 5));
await wacht(() => Facturen.grid().view.length === 2);
klik('#klanten .fa-reeks');
await wacht(() => Reeks.isOpen() && vragen('reeks_zoek').length);
const reeks = vragen('reeks_zoek')[0][1].cardsHandles.length;
return { geopend, ongeldig, cellen: cellen(window.nieuw), reeks, zonderHerladen: !!window.vraag };)",
        "@schermafdruk " + afdruk("facturenlijst-betaald.png"),
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Two scripts and two screenshots give four values; the scripts' own results are at 0 and 2.
    // Adding a step shifts these indexes.
    ASSERT_EQ(r.waarden.size(), 4u) << r.run.uit;
    const SJson& a = r.waarden[0];
    EXPECT_EQ(a["kop"], "Documenten van Bakkerij De Korenaar");
    EXPECT_EQ(a["soorten"], (SJson{"Factuur", "Offerte"}));
    // The three documents made by doc also went through the wrapped api, so the log holds their
    // factuur_nieuw calls too. The script takes the last one; its pop works on the filtered copy
    // and leaves the log whole.
    EXPECT_EQ(a["voorKlant"], a["a"]) << "F5 makes the invoice for the customer in focus";
    // The cellen helper gives null when the document has no row in the list, so this has to hold
    // before the cells are indexed.
    ASSERT_TRUE(a["cellen"].is_array()) << a;
    EXPECT_EQ(a["cellen"][1], "Factuur");
    EXPECT_EQ(a["cellen"][2], "Open");
    EXPECT_EQ(a["telNa"], a["telVoor"].get<int>() + 1) << "the customer list counts the new invoice at once";
    // The price is read back through the api, not from the screen: typed as 0,3334, it would come
    // back as 0.33 if storage kept two decimals.
    EXPECT_DOUBLE_EQ(a["prijs"].get<double>(), 0.3334) << "four decimals for a unit price on a new database";
    EXPECT_EQ(a["zonderHerladen"], true);
    const SJson& b = r.waarden[2];
    EXPECT_EQ(b["geopend"], true) << "Enter opens the focused document";
    EXPECT_EQ(b["ongeldig"], "Bedrag: dit is geen bedrag; typ bijvoorbeeld 121,50.") << "the message names the field";
    EXPECT_EQ(b["cellen"][2], "Betaald");
    // The customer has three documents by now: the seeded invoice, the new one and the quote. The
    // filter on the first five characters of the invoice number leaves two handles to send.
    EXPECT_EQ(b["reeks"], 2) << "the two invoices the search leaves, not the quote";
    EXPECT_EQ(b["zonderHerladen"], true) << "the page was never reloaded";
}

// A sent invoice can no longer be changed, and the program names the way out: "Crediteren".
// The invoice window and the customer's document list both offer it, and a copy ("Kopiëren…",
// for the customer chosen in the customers' picker): each opens the new document in the
// editor, the credit note with every line negated, the copy for the chosen customer.
TEST_F(FacturenScherm, VerstuurdeFactuurCrediterenEnKopierenUitVensterEnLijst) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto eerst = draai({R"(
const a = (await api('klant_save', { klant: { Bedrijfsnaam: 'Bakkerij De Korenaar', IsBedrijf: 1 } })).klantId;
const b = (await api('klant_save', { klant: { Bedrijfsnaam: 'Fietsenmaker Van Dijk', IsBedrijf: 1 } })).klantId;
const f = await doc(a, 0, [regel('Broodkratten', 125, 4), regel('Bezorgen', 15)]);
const o = await doc(a, 1, [regel('Onderhoud oven', 480, 2)]);
return { a, b, f, o };)"});
    ASSERT_EQ(eerst.run.code, 0) << eerst.run.fout << eerst.run.uit;
    ASSERT_EQ(eerst.waarden.size(), 1u) << eerst.run.uit;
    const SJson ids = eerst.waarden[0];
    {
        // The invoice went out by e-mail.
        auto d = vz::Db::openen(db().string());
        ASSERT_TRUE(d) << d.error();
        // The row is written between the two draai calls, because the handle is known only after
        // the first and the refusal to edit is tested in the second. The quote gets no such row.
        auto u = d->uitvoeren("INSERT INTO cardactionlog (CardsHandle, LoginUserID, Category, EventDate, Omschrijving, ExtraInfo, Door) "
                              "VALUES (?1, 0, 7, '2026-03-02 10:00:00', 'Gelukt', '', 'Tester')",
                              ids["f"].get<std::int64_t>());
        ASSERT_TRUE(u) << u.error();
    }
    // The dumped JSON is also a valid JavaScript object literal, so a script can use ids.f
    // directly. The helpers below are constants local to one script, which is why both strings are
    // put in front of each script of the second run. In kiesKlant the first proposal is read
    // before a name is typed; an empty name accepts that proposal.
    const std::string IDS = "const ids = " + ids.dump() + ";\n";
    // The new document in the editor: what was asked, its customer, its lines' quantities;
    // then the window closed, which throws the new document away.
    const std::string IN_DE_EDITOR = R"(
const inDeEditor = async (cmd) => {
  await wacht(() => Factuur._staat.ed && Factuur._staat.ed.nieuw && q('#factDlg [data-n=hoeveelheid]'));
  await wachtTotRustig();
  const d = Factuur._staat.data;
  const uit = { vraag: vragen(cmd).pop()[1], klant: d.kop.KlantID, status: d.kop.CardStatus, titel: tekst('#factDlg .fd-titel'),
    aantallen: [...document.querySelectorAll('#factDlg [data-n=hoeveelheid]')].map(e => e.value),
    uitleg: !!tekst('#factDlg .fd-klein') && tekst('#factDlg .fd-klein').startsWith('Alle regels van factuur') };
  return uit;
};
const dicht = async () => { Factuur.sluit(); await wacht(() => !Factuur.isOpen() && !q('#factDlg')); await wachtTotRustig(); };
const kiesKlant = async naam => {
  await wacht(() => q('.kk-wrap .kk-rij'));
  const uit = { eerste: tekst('.kk-wrap .kk-rij') };
  if (naam) typ('.kk-wrap input', naam);
  await wacht(() => tekst('.kk-wrap .kk-rij.focus').startsWith(naam || uit.eerste));
  q('.kk-wrap input').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  return uit;
};
)";
    // A screenshot is taken while the new document is still open in the editor, so the next script
    // starts with dicht to close it. Results from the invoice window wait in window.uitVenster
    // until the last script returns them along with those from the list. That script ends by
    // counting customer a's documents: two credit notes, a copied invoice and a copied quote were
    // opened for a, so the count would be 6 instead of 2 if closing kept them.
    auto r = draai({
        IDS + IN_DE_EDITOR + R"(
toonTab('klanten');
await reloadKlanten(ids.a);
await wacht(() => lijst().length === 2 && tekst('#klanten .fa-kop').includes('Korenaar'));
Facturen.grid().setFocus(ids.f, true);
toets(q('#klanten .fa-grid .grid-scroll'), 'Enter');
await wacht(() => Factuur.isOpen() && q('#factDlg [data-a=crediteren]'));
await wachtTotRustig();
// A change is refused: the invoice was sent; the button the refusal names stands beside it.
Factuur.bewerk();
await wacht(() => toastTekst().startsWith('Deze factuur is al verstuurd'));
return { knoppen: [...document.querySelectorAll('#factDlg .fd-knoppen button')].map(b => b.textContent), melding: toastTekst(),
  lijst: [...document.querySelectorAll('#klanten .fa-balk button')].map(b => b.textContent) };)",
        "@schermafdruk " + afdruk("factuur-crediteren-knoppen.png") + " 1400x900",
        IDS + IN_DE_EDITOR + R"(
q('#factDlg [data-a=crediteren]').click();
window.uitVenster = { credit: await inDeEditor('factuur_crediteren') };
return 1;)",
        "@schermafdruk " + afdruk("creditfactuur.png") + " 1400x900",
        IDS + IN_DE_EDITOR + R"(
await dicht();
await Factuur.open({ CardsHandle: ids.f, FullCardID: '' });
await wacht(() => q('#factDlg [data-a=kopieren]'));
q('#factDlg [data-a=kopieren]').click();
const kiezer = await kiesKlant('Fietsenmaker');
window.uitVenster.kopie = { kiezer, ...await inDeEditor('factuur_kopie') };
return 1;)",
        "@schermafdruk " + afdruk("factuurkopie.png") + " 1400x900",
        IDS + IN_DE_EDITOR + R"(
await dicht();
const uit = { venster: window.uitVenster };
// The same from the customer's document list.
Facturen.grid().setFocus(ids.f, true);
q('#klanten .fa-crediteren').click();
uit.lijstCredit = await inDeEditor('factuur_crediteren');
await dicht();
Facturen.grid().setFocus(ids.f, true);
q('#klanten .fa-kopie').click();
uit.lijstKopie = { kiezer: await kiesKlant(''), ...await inDeEditor('factuur_kopie') };
await dicht();
// A quote is copied as well, but not credited.
Facturen.grid().setFocus(ids.o, true);
q('#klanten .fa-crediteren').click();
await wacht(() => toastTekst() === 'Kies eerst een factuur');
uit.offerteCredit = { melding: toastTekst(), open: Factuur.isOpen() };
q('#klanten .fa-kopie').click();
uit.offerteKopie = { kiezer: await kiesKlant(''), ...await inDeEditor('offerte_kopie') };
await dicht();
uit.gewist = (await api('facturen', { klantId: ids.a })).rows.length;
return uit;)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 7u) << r.run.uit;
    const SJson& a = r.waarden[0];
    EXPECT_EQ(a["knoppen"], SJson::parse(R"(["Voorbeeld en versturen", "Pakbon", "Termijnen", "Betaald", "Crediteren", "Kopiëren…", "Bewerken"])")) << a;
    EXPECT_EQ(a["melding"], "Deze factuur is al verstuurd (afgedrukt, pdf, e-mail of PEPPOL) en kan niet meer gewijzigd worden. Maak een creditfactuur (knop Crediteren).");
    EXPECT_EQ(a["lijst"], SJson::parse(R"(["Nieuwe factuur", "Nieuwe offerte", "Openen", "Kopiëren…", "Crediteren", "Reeks", "Kolommen", "Naar Excel…"])")) << a;
    const SJson& b = r.waarden[6];
    for (const SJson* credit : {&b["venster"]["credit"], &b["lijstCredit"]}) {
        // Compares the whole argument object, so an extra argument in the request fails the test
        // as well as a wrong handle.
        EXPECT_EQ((*credit)["vraag"], (SJson{{"cardsHandle", ids["f"]}})) << *credit;
        EXPECT_EQ((*credit)["klant"], ids["a"]);
        // The quantities are strings because they come from the input fields: lines of 4 and 1
        // turn into "-4" and "-1".
        EXPECT_EQ((*credit)["aantallen"], (SJson{"-4", "-1"})) << *credit;
        EXPECT_EQ((*credit)["uitleg"], true) << *credit;
    }
    // From the window for another customer, from the list for the same one (proposed first).
    const SJson& kv = b["venster"]["kopie"];
    EXPECT_EQ(kv["vraag"]["cardsHandle"], ids["f"]) << kv;
    EXPECT_EQ(kv["vraag"]["klantId"], ids["b"]);
    EXPECT_EQ(kv["klant"], ids["b"]);
    EXPECT_EQ(kv["aantallen"], (SJson{"4", "1"})) << kv;
    // Read before 'Fietsenmaker' was typed, so it shows the invoice's own customer on top although
    // another one is chosen afterwards.
    EXPECT_EQ(kv["kiezer"]["eerste"], "Bakkerij De Korenaar") << kv;
    const SJson& kl = b["lijstKopie"];
    EXPECT_EQ(kl["vraag"]["klantId"], ids["a"]) << kl;
    EXPECT_EQ(kl["klant"], ids["a"]);
    EXPECT_EQ(kl["status"], -1) << "a new invoice in creation";
    // The script has already waited for the toast 'Kies eerst een factuur'; what is left to check
    // is that no invoice window opened.
    EXPECT_EQ(b["offerteCredit"]["open"], false) << b;
    EXPECT_EQ(b["offerteKopie"]["vraag"]["cardsHandle"], ids["o"]) << b;
    EXPECT_EQ(b["offerteKopie"]["aantallen"], (SJson{"2"})) << b;
    // Each new document was thrown away again on closing: the invoice and the quote remain.
    EXPECT_EQ(b["gewist"], 2);
}

TEST_F(FacturenScherm, NieuweDatabaseBegintMetDeStandaarden) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The preview is made twice from the same invoice, once with the stored preferences and once
    // with four columns or signs switched off. tel counts occurrences by splitting: a text with
    // two euro signs falls into three parts, so it gives 2. Four pieces at 12.50 make 50.00, with
    // 10.50 VAT and 60.50 in total, so none of the amounts repeats '12,50' and a hit points to the
    // unit price.
    auto r = draai({R"(
const v = (await api('voorkeuren', {})).waarden;
const termijn = (await api('klant_lookups', {})).defaults.BetalingsTermijn;
const k = (await api('klant_save', { klant: { Bedrijfsnaam: 'Drukkerij Lommel', IsBedrijf: 1 } })).klantId;
const h = await doc(k, 0, [regel('Visitekaartjes', 12.5, 4)]);
const tel = (s, d) => s.split(d).length - 1;
const als = async opties => (await api('voorkeuren_voorbeeld', { cardsHandle: h, opties })).html;
const standaard = await als({});
const zonder = await als({ kolPrijs: false, kolBtw: false, valutaSymbool: false, valutaSymboolRegel: false });
await api('teksten_opslaan', { perTaal: [1, 2, 3].map(taal => ({ taal, kolom: 'DefaultIntroTekst', tekst: 'Intro ' + taal })) });
return { decimalen: v.decimalen, methode: v.methode, streepje: v.streepje, letter: v.letter,
  opties: [v.kolPrijs, v.kolBtw, v.valutaSymbool, v.valutaSymboolRegel, v.voetregel], termijn,
  prijs: [tel(standaard, '12,50'), tel(zonder, '12,50')], euro: [tel(standaard, '€'), tel(zonder, '€')],
  btw: [tel(standaard, '21'), tel(zonder, '21')] };)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& a = r.waarden[0];
    EXPECT_EQ(a["decimalen"], 4);
    EXPECT_EQ(a["methode"], 3);
    EXPECT_EQ(a["streepje"], 1);
    EXPECT_EQ(a["letter"], 1);
    EXPECT_EQ(a["opties"], (SJson{true, true, true, true, true}));
    EXPECT_EQ(a["termijn"], 30) << "a new customer's payment term";
    // The document shows the unit price, the VAT rate per line and the euro signs.
    EXPECT_GT(a["prijs"][0].get<int>(), 0);
    // With the price column off, the unit price must be gone completely; the check above it makes
    // sure that it was there before.
    EXPECT_EQ(a["prijs"][1], 0);
    EXPECT_GT(a["euro"][0].get<int>(), a["euro"][1].get<int>());
    // '21' and the euro sign can also occur elsewhere in the document, such as in a total, so
    // these two checks ask for fewer hits, not for zero.
    EXPECT_GT(a["btw"][0].get<int>(), a["btw"][1].get<int>());
}
