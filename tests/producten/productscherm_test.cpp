// The Products tab, its product window and its dialogs through the real window; what a
// screen saved is read back through the opdrachten.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "kern/base64.h"
#include "kiesdialoog.h"
#include "schermstappen.h"

using vz::toets::SJson;

namespace {

// Helpers that every step can call. maak saves a product through the opdracht with fixed defaults
// (VAT 9, price 10, no stock kept), which extra overrides key by key. naarTab loads the list once
// more after the table appears, so products made through api just before are in it. dicht sets the
// window's beginJson to its present product before clicking x, so that edits left by a step do not
// count as changes when the window closes.
constexpr const char* HULP = R"(
const maak = (code, extra) => api('product_opslaan', Object.assign({ code, omschrijving: 'Product ' + code, eenheid: 'stuk', groep: '', btw: 9, prijs: 10, kostprijs: 4,
  kostBtw: 9, dealerprijs: 0, dealerBtw: 9, voorraadBijhouden: false, drempel: 0, beginvoorraad: 0 }, extra || {}));
const naarTab = async () => { toonTab('producten'); await wacht(() => document.querySelector('#producten .pgrid table')); await Producten.laad(); };
const dicht = async () => { const w = Producten._venster(); if (w) { w.beginJson = JSON.stringify(w.p); q('dialog.pw > .x').click(); await wachtTotRustig(); } };
// A real PNG of one pixel, as the clipboard gives a screenshot.
const png = naam => new Promise(k => { const c = document.createElement('canvas'); c.width = c.height = 1; c.toBlob(b => k(new File([b], naam, { type: 'image/png' })), 'image/png'); });
)";

// Every step repeats the constants of HULP and ends in a return, so each has to run as a function
// body of its own; two steps in one scope would declare maak twice. HULP ends with a line break,
// which keeps the step's first line apart from it. A step's text may not contain a closing bracket
// directly followed by a double quote, because that ends the raw string.
std::string stap(const std::string& s) { return std::string(HULP) + s; }

}  // namespace

// Four steps on one running program, in a fixed order: the first waits for the start and opens the
// tab, the second counts on PRIJS being there as the other product, and the third opens the G1
// that the second made.
TEST(ProductScherm, VensterPrijsGroepAfbeeldingenPeriode) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // In the image step the second wait looks for "2 toegevoegd" and not just "toegevoegd",
    // because the message about groot.png still stands there with "0 toegevoegd." and would end a
    // looser wait before the pasted images are stored.
    const auto w = vz::toets::stappen_waarden(
        {stap(R"(
await wacht(() => window.vzKlaar);
await naarTab();
// 22,95 typed as the price incl. at 21 % reads 22,95 after leaving the field and after saving.
await Producten.open(null);
await wacht(() => q('.pw-body [data-pv="code"]'));
typ('.pw-body [data-pv="code"]', 'PRIJS');
kies('.pw-body [data-btw="btw"]', '21');
const incl = q('.pw-body [data-prijs="prijs"][data-kant="incl"]');
typ(incl, '22,95');
incl.blur(); await wachtTotRustig();
const naVerlaten = incl.value;
q('.pw-opslaan').click();
await wacht(() => !Producten._venster());
const id = toObjects(await api('producten_lijst', {})).find(r => r.ProductCode === 'PRIJS').ProductID;
const p = (await api('product', { id })).product;
await Producten.open(id);
await wacht(() => q('.pw-body [data-prijs="prijs"]'));
const heropend = q('.pw-body [data-prijs="prijs"][data-kant="incl"]').value;
await dicht();
return { naVerlaten, incl: Math.round(p.prijs * 1.21 * 10000) / 10000, btw: p.btw, heropend };)"),
         stap(R"(
// A remembered group filter of a group deleted meanwhile shows all groups.
await api('productgroep_opslaan', { naam: 'Tijdelijk' });
await maak('G1', { groep: 'Tijdelijk' });
await Producten.laad();
kies('#producten .p-groep', 'Tijdelijk');
const gekozen = [q('#producten .p-groep').value, localStorage.getItem('prod.groep'), q('#producten .p-telling').textContent];
const g = toObjects(await api('productgroepen', {})).find(x => x.Naam === 'Tijdelijk');
await api('productgroep_verwijderen', { id: g.ID });
await Producten.laad();
return { gekozen, daarna: q('#producten .p-groep').value, opgeslagen: localStorage.getItem('prod.groep'), telling: q('#producten .p-telling').textContent };)"),
         stap(R"(
// Images: 10 200 000 bytes pass the screen and meet the opdracht's refusal; two pasted
// screenshots get (1) and (2).
const id = toObjects(await api('producten_lijst', {})).find(r => r.ProductCode === 'G1').ProductID;
await Producten.open(id);
await wacht(() => q('.pw-tabs'));
q('.pw-tabs [data-k="afbeeldingen"]').click(); await wachtTotRustig();
const dt = new DataTransfer(); dt.items.add(new File([new Uint8Array(10200000)], 'groot.png', { type: 'image/png' }));
q('.pw').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
await wacht(() => /toegevoegd/.test(q('.beeld-melding').textContent), 20000);
const groot = q('.beeld-melding').textContent;
const plak = new DataTransfer(); plak.items.add(await png('image.png')); plak.items.add(await png('image.png'));
q('.pw-body').dispatchEvent(new ClipboardEvent('paste', { clipboardData: plak, bubbles: true, cancelable: true }));
await wacht(() => /2 toegevoegd/.test(q('.beeld-melding').textContent), 10000);
const namen = (await api('productafbeeldingen', { productId: id })).map(b => b.naam);
const tab = q('.pw-tabs [data-k="afbeeldingen"]').textContent;
await dicht();
return { groot, namen, tab };)"),
         stap(R"(
// "Andere periode…" with both dates empty is "Verkocht altijd".
kies('#producten .p-vip', 'anders');
await wacht(() => q('.pd-klein .pk-ja'));
q('.pd-klein .pk-ja').click(); await wachtTotRustig();
const s = q('#producten .p-vip');
return { soort: JSON.parse(localStorage.getItem('prod.vip')).soort, tekst: s.options[s.selectedIndex].textContent };)")});
    // One value per step, in the order of the steps; the indexing below needs all four.
    ASSERT_EQ(w.size(), 4u);

    const SJson& prijs = w[0];
    EXPECT_EQ(prijs["naVerlaten"], "22,95");
    // The product keeps the price excl.: 22.95 / 1.21 = 18.96694… The step multiplies it by 1.21
    // again and rounds to four decimals, so a price cut to cents fails: 18.97 * 1.21 = 22.9537.
    // Even four decimals are too few, as 18.9669 * 1.21 gives 22.9499.
    EXPECT_EQ(prijs["incl"], 22.95);
    EXPECT_EQ(prijs["btw"], 21);
    // Worked out anew from the saved price when the window opens again, so this also covers the
    // way back from excl. to incl.
    EXPECT_EQ(prijs["heropend"], "22,95");

    const SJson& groep = w[1];
    // The select, the remembered value and the count, in that order: G1 is the one product in
    // Tijdelijk, PRIJS the other of the two.
    EXPECT_EQ(groep["gekozen"], SJson::parse(R"(["Tijdelijk","Tijdelijk","1 van 2"])"));
    EXPECT_EQ(groep["daarna"], "");
    // The remembered filter is emptied too, not just the select; otherwise the deleted name would
    // come back with the next load.
    EXPECT_EQ(groep["opgeslagen"], "");
    // G1 outlives its group, so both products are listed, and without a filter the count is a bare
    // number with no "van".
    EXPECT_EQ(groep["telling"], "2");

    const SJson& beeld = w[2];
    const std::string groot = beeld["groot"].get<std::string>();
    // 10 200 000 lies between ten million and 10 * 1024 * 1024 = 10 485 760, the size above which
    // the window itself refuses. The capital in "Te groot" and the 10.2 show that the answer came
    // from the opdracht; the window's own text, in the last test, starts with a small letter.
    EXPECT_EQ(groot.rfind("0 toegevoegd.\ngroot.png: ", 0), 0u) << groot;
    EXPECT_NE(groot.find("Te groot (10.2 MB); maximaal 10 MB"), std::string::npos) << groot;
    // Just the two pasted images are stored; the refused groot.png left nothing behind.
    ASSERT_EQ(beeld["namen"].size(), 2u) << beeld;
    const std::string een = beeld["namen"][0], twee = beeld["namen"][1];
    // Both files are pasted as image.png but stored under a name the program makes up. Its middle
    // part is not compared; the start and the last eight characters, " (1).png", are.
    EXPECT_EQ(een.rfind("Geplakt 20", 0), 0u) << een;
    EXPECT_EQ(een.substr(een.size() - 8), " (1).png") << een;
    EXPECT_EQ(twee.substr(twee.size() - 8), " (2).png") << twee;
    EXPECT_EQ(beeld["tab"], "Afbeeldingen (2)");

    // Confirming the period dialog with empty dates stores the soort of the fixed choice, not
    // "anders", so the select has a matching option to show.
    EXPECT_EQ(w[3]["soort"], "alles");
    EXPECT_EQ(w[3]["tekst"], "Verkocht altijd");
}

// The stock history and the documents a product is on are lists of the window: the rows as
// the opdrachten give them, and a document opens with a double click on its row.
TEST(ProductScherm, VoorraadEnDocumentenInHetVenster) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Factuur.open is swapped for a function that notes the handle, so the double click opens no
    // invoice. It is put back directly after dispatchEvent, without an await between, so the row's
    // handler has to call it during the event itself; a call made later would reach the real one
    // and geopend would stay empty.
    const auto w = vz::toets::stappen_waarden({stap(R"(
await wacht(() => window.vzKlaar);
await naarTab();
const p = await maak('LIJST', { voorraadBijhouden: true, beginvoorraad: 250 });
await api('voorraad_aanpassen', { id: p.id, soort: 'correctie', hoeveelheid: 40, opmerking: 'Levering <b>12</b>' });
const k = await api('klant_save', { klant: { Bedrijfsnaam: 'Jansen BV', VisibilityFilter: 0 } });
const n = await api('factuur_nieuw', { klantId: k.klantId, soort: 0 });
const fd = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: fd.versie, kop: { datum: '2026-03-02', regelsIncl: false },
  regels: [{ tekst: false, herrekenen: true, omschrijving: 'Lijst', productId: p.id, productCode: 'LIJST', hoeveelheid: 12, prijs: 10, pct: 9, korting: 0 }] });
await api('factuur_sluit', { cardsHandle: n.cardsHandle }).catch(() => {});
const geopend = [];
const echt = Factuur.open;
Factuur.open = h => { geopend.push(h); };
await Producten.open(p.id, 'voorraad');
await wacht(() => q('.pw-body .pw-mutaties tbody tr'));
const regels = sel => [...document.querySelectorAll(sel + ' tbody tr')].map(tr => [...tr.cells].map(c => c.textContent.trim()));
const voorraad = regels('.pw-body .pw-mutaties');
q('.pw-tabs [data-k="verkocht"]').click();
await wacht(() => q('.pw-body .pw-docs tbody tr'));
const docs = regels('.pw-body .pw-docs');
q('.pw-body .pw-docs tbody tr').dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
Factuur.open = echt;
await dicht();
return { voorraad, docs, geopend, handle: n.cardsHandle };)")});
    ASSERT_EQ(w.size(), 1u);
    const SJson& r = w[0];
    // The opening stock and the correction make two rows; the invoice line of 12 pieces adds none
    // here.
    ASSERT_EQ(r["voorraad"].size(), 2u) << r;
    // Newest first: the correction made last is row 0. Its soort is "correctie", but a positive
    // amount reads as "Ontvangen" and carries a plus sign, while the counted 250 below is a level
    // and has no sign.
    EXPECT_EQ(r["voorraad"][0][1], "Ontvangen") << r;
    EXPECT_EQ(r["voorraad"][0][2], "+40") << r;
    // The cells are read with textContent, so the tags show up here only if the note was put in as
    // plain text; as HTML it would read "Levering 12".
    EXPECT_EQ(r["voorraad"][0][3], "Levering <b>12</b>") << r;
    EXPECT_EQ(r["voorraad"][1][1], "Geteld") << r;
    EXPECT_EQ(r["voorraad"][1][2], "250") << r;
    ASSERT_EQ(r["docs"].size(), 1u) << r;
    EXPECT_EQ(r["docs"][0][3], "Jansen BV") << r;
    EXPECT_EQ(r["docs"][0][4], "12") << r;
    // Exactly one call, with the handle of the invoice made in the step: a double click that
    // opened the document twice would give two entries.
    EXPECT_EQ(r["geopend"], SJson::array({r["handle"]})) << r;
}

TEST(ProductScherm, Dialogen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The steps build on each other: the first makes I00ZOEK to I11ZOEK and I12 to I79, all at 9
    // %, and the later ones search among them. The first also changes the VAT through api while
    // the dialog is open, so the dialog learns of it only when a field changes. The second
    // replaces api to hold back the answer for 4 % until rem is called, and must put it back,
    // since the third step uses it as well.
    const auto w = vz::toets::stappen_waarden(
        {stap(R"(
await wacht(() => window.vzKlaar);
// VAT change: the rate chosen earlier stays selectable once no prices have it, and the
// change button stays disabled.
for (let i = 0; i < 80; i++) await maak('I' + String(i).padStart(2, '0') + (i < 12 ? 'ZOEK' : ''), { prijs: 10 + i });
await naarTab();
q('#producten .p-btw').click();
await wacht(() => q('.pd-btw .pb-van option') && /80/.test(q('.pd-btw .pb-uitleg').textContent));
const eerst = q('.pd-btw .pb-van').value;
await api('producten_btw_wijzigen', { prijzen: ['verkoop'], van: 9, naar: 21, groep: null, houd: 'excl' });
typ('.pd-btw .pb-naar', '21');
kies('.pd-btw .pb-groep', '');
await wacht(() => /Geen producten/.test(q('.pd-btw .pb-uitleg').textContent));
const btw = { eerst, opties: [...q('.pd-btw .pb-van').options].map(o => o.value), gekozen: q('.pd-btw .pb-van').value, uit: q('.pd-btw .pb-doe').disabled, uitleg: q('.pd-btw .pb-uitleg').textContent };
q('.pd-btw > .x').click(); await wachtTotRustig();
return btw;)"),
         stap(R"(
// Indexation: the preview of 3 % does not count for 4 % until its own preview arrives; a
// list of 12 of 80 sends its ids, "Alle" sends null.
await Producten.laad();
typ('#producten .p-zoek', 'ZOEK'); await wachtTotRustig();
const telling = q('#producten .p-telling').textContent;
const echt = api, verzoeken = [];
let rem = null;
api = (cmd, args) => {
  if (cmd !== 'producten_index') return echt(cmd, args);
  verzoeken.push(args);
  if (args.percentage === 4) return new Promise(k => { rem = () => k(echt(cmd, args)); });
  return echt(cmd, args);
};
q('#producten .p-index').click();
await wacht(() => q('.pd-index .pi-pct'));
typ('.pd-index .pi-pct', '3');
await wacht(() => !q('.pd-index .pi-doe').disabled);
const bij3 = q('.pd-index .pi-uitleg').textContent;
typ('.pd-index .pi-pct', '4');
const meteen = q('.pd-index .pi-doe').disabled;
await wacht(() => rem);
const tijdens = q('.pd-index .pi-doe').disabled;
rem();
await wacht(() => !q('.pd-index .pi-doe').disabled);
const lijstIds = verzoeken[verzoeken.length - 1].ids;
q('.pd-index [name="pi-wie"][value="alle"]').click();
await wacht(() => verzoeken[verzoeken.length - 1].ids === null);
await wachtTotRustig();
api = echt;
q('.pd-index > .x').click(); await wachtTotRustig();
typ('#producten .p-zoek', ''); await wachtTotRustig();
return { telling, bij3, meteen, tijdens, lijst: lijstIds.length, alle: verzoeken[verzoeken.length - 1].ids };)"),
         stap(R"(
// Sets: the same product twice gives two lines that both save; a name differing only in
// case from another set is refused in the footer and the lines stay.
q('#producten .p-sets').click();
await wacht(() => q('.pd-sets .ps-zoek'));
const erbij = async zoek => { typ('.pd-sets .ps-zoek', zoek); await wacht(() => !q('.pd-sets .ps-hits').hidden); const e = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }); q('.pd-sets .ps-zoek').dispatchEvent(e); await wachtTotRustig(); };
await erbij('I01ZOEK'); await erbij('I01ZOEK');
typ('.pd-sets .ps-naam', 'Pakket');
q('.pd-sets .ps-opslaan').click();
await wacht(() => q('.pd-sets .set.aan'));
const id = toObjects(await api('productsets', {})).find(s => s.Naam === 'Pakket').ID;
const regels = toObjects((await api('productset', { id })).regels).map(r => [r.ProductCode, r.Hoeveelheid]);
q('.pd-sets .ps-nieuw').click(); await wachtTotRustig();
await erbij('I02ZOEK');
typ('.pd-sets .ps-naam', 'PAKKET');
q('.pd-sets .ps-opslaan').click();
await wacht(() => q('.pd-sets .ps-fout').textContent);
const uit = { regels, fout: q('.pd-sets .ps-fout').textContent, blijft: document.querySelectorAll('.pd-sets [data-aantal]').length };
q('.pd-sets .ps-nieuw').click();
await wacht(() => q('.bevestig-tekst'));
uit.vraag = q('.bevestig-tekst').textContent;
q('.bevestig .ja').click(); await wachtTotRustig();
q('.pd-sets > .x').click(); await wachtTotRustig();
return uit;)")});
    ASSERT_EQ(w.size(), 3u);

    const SJson& btw = w[0];
    EXPECT_EQ(btw["eerst"], "9");
    // No sale price has 9 % any more after the change to 21, yet the option has to stay; without
    // it the select would jump to another rate and the user would be changing prices they did not
    // choose.
    EXPECT_NE(std::find(btw["opties"].begin(), btw["opties"].end(), SJson("9")), btw["opties"].end()) << btw;
    EXPECT_EQ(btw["gekozen"], "9");
    EXPECT_EQ(btw["uit"], true);
    EXPECT_EQ(btw["uitleg"], "Geen producten met 9 %");

    const SJson& idx = w[1];
    // Twelve codes contain ZOEK; this filtered list is what the indexation takes as its ids.
    EXPECT_EQ(idx["telling"], "12 van 80");
    EXPECT_EQ(idx["bij3"].get<std::string>().rfind("12 producten krijgen een nieuwe prijs.", 0), 0u) << idx;
    // Read directly after typing 4, before the new preview is asked for or answered; tijdens is
    // read while that request is being held. Both must be disabled, or the button would apply 4 %
    // on the strength of the preview for 3 %.
    EXPECT_EQ(idx["meteen"], true);
    EXPECT_EQ(idx["tijdens"], true);
    EXPECT_EQ(idx["lijst"], 12);
    EXPECT_TRUE(idx["alle"].is_null()) << idx;

    const SJson& set = w[2];
    // Adding a product again makes a second line of 1 instead of raising the first to 2, and
    // saving keeps both.
    EXPECT_EQ(set["regels"], SJson::parse(R"([["I01ZOEK",1],["I01ZOEK",1]])"));
    // The text repeats the name as typed, although the set already there is called Pakket.
    EXPECT_EQ(set["fout"], "Er is al een set \"PAKKET\"");
    // One line, that of I02ZOEK: the refusal did not clear what was entered.
    EXPECT_EQ(set["blijft"], 1);
    // The question calls the unsaved set “Nieuwe set”, not by the name typed in its field. It
    // appears on the second click on ps-nieuw; the first came right after a save and the step goes
    // on without answering anything.
    EXPECT_EQ(set["vraag"], "De wijzigingen in “Nieuwe set” zijn nog niet opgeslagen. Wijzigingen weggooien?");
}

// Images chosen in the program's own open dialog, several at once: they are added and the last
// one is shown; one above 10 MB is refused by the window's own check, unread.
TEST(ProductScherm, AfbeeldingenUitHetEigenDialoog) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::toets::Schermmap map;
    const auto m = map.pad;
    auto png = vz::base64_decoderen("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    ASSERT_TRUE(png);
    // The same bytes under two names: both have to end up with the product, so equal content is no
    // reason to drop an image. Each stream is a temporary that closes at the end of its statement,
    // so the files are complete before the program starts.
    for (const char* naam : {"voorkant.png", "achterkant.png"})
        std::ofstream(m / naam, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    {
        // The braces around this stream close it before the program runs, so that the file has its
        // full size of 10 485 761 bytes by then.
        std::ofstream groot(m / "groot.png");
        groot.seekp(10 * 1024 * 1024);  // one byte over the limit, without writing 10 MB
        groot.put('x');
    }
    const auto bin = vz::toets::kiesdialoog(m, {(m / "voorkant.png").string() + "\n" + (m / "groot.png").string() + "\n" +
                                                (m / "achterkant.png").string()});
    vz::toets::Diensten stil;
    auto omgeving = stil.omgeving();
    omgeving.insert(omgeving.end(), {"DISPLAY=:99", "PATH=" + bin.string() + ":" + std::getenv("PATH")});
    // The language is set to nl before the tab opens because the messages are compared in Dutch.
    // Waiting for complete and a naturalWidth above 0 makes sure that the large image has really
    // been decoded, not merely placed in the page.
    const auto r = vz::toets::stappen_draaien(m, {stap(R"(
await wacht(() => window.vzKlaar);
localStorage.setItem('taal', 'nl');
await naarTab();
const p = await maak('FOTO');
await Producten.open(p.id);
await wacht(() => q('.pw-tabs'));
q('.pw-tabs [data-k="afbeeldingen"]').click(); await wachtTotRustig();
q('[data-pa="beeldKiezen"]').click();
await wacht(() => /toegevoegd/.test(q('.beeld-melding').textContent));
await wacht(() => q('.pw .groot') && q('.pw .groot').complete && q('.pw .groot').naturalWidth > 0);
await wachtTotRustig();
const uit = { melding: q('.beeld-melding').textContent, namen: (await api('productafbeeldingen', { productId: p.id })).map(b => b.naam),
  info: q('.beeld-info').textContent, breed: q('.pw .groot').naturalWidth, tab: q('.pw-tabs [data-k="afbeeldingen"]').textContent };
await dicht();
// Arguments the command cannot take are refused before any dialog opens.
uit.geweigerd = [];
for (const args of [{ titel: 'x', filters: 'nee' }, { titel: 'x', filters: [{ naam: 'PDF' }] }, { titel: 'x', grens: -1 }, {}]) {
  try { await invoke('bestanden_kies', args); uit.geweigerd.push(null); } catch (e) { uit.geweigerd.push(String(e).replace(/:.*/, '')); }
}
return uit;)")}, omgeving);
    // The exit code goes first, with the program's output beside it: after a failed run the values
    // may be missing and would say little about the cause.
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& b = r.waarden[0];
    EXPECT_EQ(b["melding"], "2 toegevoegd.\ngroot.png: te groot (10 MB; maximaal 10 MB)") << b;
    // In the order the dialog gave them, without groot.png.
    EXPECT_EQ(b["namen"], SJson::parse(R"(["voorkant.png","achterkant.png"])")) << b;
    // The image shown is the last one added, so achterkant.png and not the first of the selection.
    EXPECT_EQ(b["info"].get<std::string>().rfind("achterkant.png · ", 0), 0u) << b;
    EXPECT_EQ(b["breed"], 1);
    EXPECT_EQ(b["tab"], "Afbeeldingen (2)");
    // Each error is cut at its first colon, which leaves the argument and the command. In turn:
    // filters as a string, a filter with only a naam, a negative grens, and no titel at all. A
    // call that was accepted would show as null.
    EXPECT_EQ(b["geweigerd"], SJson::parse(R"(["invalid args `filters` for command `bestanden_kies`","invalid args `filters` for command `bestanden_kies`",
        "invalid args `grens` for command `bestanden_kies`","invalid args `titel` for command `bestanden_kies`"])")) << b;
    const auto dialogen = vz::toets::kiesdialoog_aanroepen(m);
    // One call, from the beeldKiezen button. Had one of the four refused calls still reached the
    // dialog, there would be more.
    ASSERT_EQ(dialogen.size(), 1u);
    const auto& d = dialogen[0];
    // Each argument is looked up anywhere in the call, so their order is free and further
    // arguments do no harm.
    for (const char* a : {"--title=Afbeeldingen kiezen", "--multiple", "--file-filter=Afbeeldingen | *.jpg *.jpeg *.png *.gif *.webp *.bmp",
                          "--file-filter=Alle bestanden | *"})
        EXPECT_NE(std::find(d.begin(), d.end(), a), d.end()) << a;
}
