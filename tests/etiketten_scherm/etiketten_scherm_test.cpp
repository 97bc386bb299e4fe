// The Labels screen, its format editor and the packing slip screen through the real window on
// a new database: real customers, products and documents, printing to a private cupsd, the
// save dialog a stand-in zenity, and replies held back or changed on their way to the screen
// for the order of answers and the mail settings.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/cupsd.h"
#include "gereedschap.h"
#include "verkoopscherm/nieuwedbscherm.h"

using vz::toets::SJson;
namespace fs = std::filesystem;

namespace {

// Every request is kept (`vraag`); `window.houd = cmd` holds back the next reply of that
// opdracht until `window.laat()`; `window.wijzig[cmd]` may change a reply before the screen
// sees it. `geval` gathers named results that the test compares.
const std::string BEGIN = R"(
await wacht(() => window.vzKlaar);
if (!window.vraag) {
  window.vraag = [];
  window.wijzig = {};
  window.gevallen = {};
  const echt = window.api;
  window.api = async (cmd, args) => {
    window.vraag.push([cmd, JSON.parse(JSON.stringify(args ?? {}))]);
    if (window.houd === cmd) { window.houd = null; await new Promise(r => { window.laat = r; }); }
    const a = await echt(cmd, args);
    return window.wijzig[cmd] ? window.wijzig[cmd](a) : a;
  };
}
const vragen = c => vraag.filter(v => v[0] === c);
const geval = (naam, waarde) => { gevallen[naam] = JSON.parse(JSON.stringify(waarde ?? null)); };
const klik = s => q(s).click();
const alle = s => [...document.querySelectorAll(s)];
const et = () => Etiketten._staat();
const pb = () => Pakbon._staat();
const frameDoc = id => q(id).contentDocument;
const ctrlKlik = e => e.dispatchEvent(new MouseEvent('click', { bubbles: true, ctrlKey: true }));
const rustig = async () => { await wachtTotRustig(); };
const klant = async (naam, extra = {}) => (await api('klant_save', { klant: Object.assign({ Bedrijfsnaam: naam, IsBedrijf: 1 }, extra) })).klantId;
)" + std::string(vz::toets::DOCUMENT_HULP) + R"(
const etiketOpen = async opties => {
  Etiketten.open(opties);
  await wacht(() => et() && et().vellen && et().info);
  await rustig();
};
const etiketDicht = async () => { if (Etiketten.isOpen()) { Dialoog.boven()._annuleren('kruis'); await wacht(() => !Etiketten.isOpen()); } };
const cellen = () => alle('#etMini rect.cel').map(r => r.getAttribute('class').replace('cel', '').trim() || '-');
)";

// Three customers with addresses (one named in markup, one with two delivery addresses) and
// two products.
const std::string KLANTEN = R"(
const hoofd = (Adres, Postcode, Plaats) => ({ LocatieID: -1, Adres, Postcode, Plaats, IsHoofdLocatie: 1, IsFactuurAdres: 1 });
const a = await klant('<b>Bakkerij</b> & Zn', { _locaties: [hoofd('Dorpsstraat 1', '1234AB', 'Ergens')] });
const b = await klant('Fietsenmaker Van Dijk', {
  _locaties: [hoofd('Kade 7', '3011 AA', 'Rotterdam'),
              { LocatieID: -1, LocatieNaam: 'Werkplaats', Adres: 'Havenweg 2', Postcode: '3011 BB', Plaats: 'Rotterdam', IsBezorgAdres: 1 },
              { LocatieID: -1, LocatieNaam: 'Winkel', Adres: 'Markt 3', Postcode: '3011 CC', Plaats: 'Rotterdam', IsBezorgAdres: 1 }] });
const c = await klant('Kapsalon Knip', { _locaties: [hoofd('Lindelaan 12', '2512 XY', 'Den Haag')] });
await reloadKlanten();
window.ids = { a, b, c };
)";

// Gives the base class BEGIN as the opening of its scripts, so steps passed to draai() can use
// et(), vragen() and geval() directly. Tests that need extra environment variables call
// stappen_draaien() themselves and must put BEGIN in front of each step that uses those helpers.
class EtikettenScherm : public vz::toets::NieuweDbScherm {
protected:
    // BEGIN runs again for later steps of the same page: its const helpers belong to one step,
    // while vraag, wijzig and gevallen hang on window and outlive it. The check on window.vraag
    // keeps window.api from being wrapped twice, which would record each request twice.
    EtikettenScherm() : NieuweDbScherm(BEGIN) {}

    // The gathered cases of the last step, each compared with its expected value.
    static void nagaan(const vz::toets::Stappenrun& r, const SJson& verwacht) {
        // A failed ASSERT leaves only this function, not the test that called it. The caller goes
        // on with its own checks after a failed run, so those have to cope with an empty list of
        // values.
        ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
        ASSERT_FALSE(r.waarden.empty()) << r.run.uit;
        // Each step yields one value, a screenshot step included, and only the last is compared. A
        // script step must therefore come last and return gevallen; as that object lives on
        // window, it also holds the cases gathered by earlier steps.
        const SJson& g = r.waarden.back();
        // Walks the expected cases, so a gathered case that is not listed goes unnoticed and has
        // to be added to the table by hand. A listed case that was never gathered compares as
        // (ontbreekt), which differs from null: geval() stores an undefined value as null, so the
        // two situations stay distinguishable.
        for (auto it = verwacht.begin(); it != verwacht.end(); ++it)
            EXPECT_EQ(g.value(it.key(), SJson("(ontbreekt)")), it.value()) << it.key();
    }
};

}  // namespace

// The late answer is staged with the houd hook. The click on cell 6 sends a request whose reply is
// held; the hook clears houd at that moment, so the request for cell 8 passes straight through and
// is drawn. The script keeps the release function in laatOud, lets the old reply go last, and
// expects cell 8 still to be the start in the preview.
TEST_F(EtikettenScherm, BronCellenCorrectieEnLaatVoorbeeld) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The first step also leaves the customer numbers in window.ids, because constants such as a
    // and b do not reach the next step. Waiting often has two stages: first for the newest
    // etiket_html request to carry the expected arguments, then rustig() for the page to settle.
    // Reading the count or the preview after the first stage alone could still show the previous
    // sheet.
    auto r = draai({
        KLANTEN + R"(
// From the customers list with nothing selected and a stored source "tekst": free text.
localStorage.setItem('etiketWerkplek', JSON.stringify({ bron: 'tekst' }));
toonTab('klanten');
klantGrid.setFocus(null);
klik('#klanten .kl-etiket');
await wacht(() => et() && et().info);
await rustig();
geval('zonder keuze: tekst', [et().bron, !!q('#etTekst')]);
geval('etikdlg', q('dialog.etikdlg') !== null);
await etiketDicht();
// With a selected customer the customer source, whatever was stored.
klantGrid.setFocus(ids.b, true);
klik('#klanten .kl-etiket');
await wacht(() => et() && et().info && et().info.etiketten === 1);
await rustig();
geval('met klant: klanten', [et().bron, et().klanten]);
// Ticking a second customer (the markup name) asks once more.
const vak = q('#etKlantLijst input[data-klant="' + ids.a + '"]');
vak.checked = true; vak.dispatchEvent(new Event('change', { bubbles: true }));
await wacht(() => vragen('etiket_html').pop()[1].klantIds.length === 2);
await rustig();
geval('markup als tekst', [alle('#etKlantLijst label span').some(s => s.textContent.includes('<b>Bakkerij</b> & Zn')), q('#etKlantLijst b') === null]);
geval('telling', tekst('#etTelling'));
geval('in het voorbeeld', [frameDoc('#etFrame').body.textContent.includes('<b>Bakkerij</b>'), frameDoc('#etFrame').querySelector('.et b') === null]);
// Search: a customer number, a town.
typ('#etZoekKlant', 'den haag');
geval('zoeken', alle('#etKlantLijst label span:first-of-type').map(s => s.textContent));
typ('#etZoekKlant', 'niemand hier');
geval('niets gevonden', tekst('#etKlantLijst'));
typ('#etZoekKlant', '');
)",
        "@schermafdruk " + afdruk("etiketten-klanten.png") + " 1400x900",
        R"(
// Cells on the 24-cell default sheet.
const cel = n => q('#etMini rect[data-cel="' + n + '"]');
cel(5).dispatchEvent(new MouseEvent('click', { bubbles: true }));
await wacht(() => vragen('etiket_html').pop()[1].start === 5);
ctrlKlik(cel(3));
geval('ctrl 3 bij start 5', [et().start, et().overslaan]);
cel(4).dispatchEvent(new MouseEvent('click', { bubbles: true }));
ctrlKlik(cel(9)); ctrlKlik(cel(6)); ctrlKlik(cel(6));
geval('4 en 9 over', [et().start, et().overslaan]);
// (4 is the start now; skip 4 by making 3 the start first.)
cel(3).dispatchEvent(new MouseEvent('click', { bubbles: true }));
ctrlKlik(cel(4));
geval('voor 7', [et().start, et().overslaan]);
cel(7).dispatchEvent(new MouseEvent('click', { bubbles: true }));
geval('klik 7', [et().start, et().overslaan]);
await rustig();
await wacht(() => et().info && frameDoc('#etFrame').querySelector('.et.start[data-vakje="7"]'));
geval('staten', cellen().slice(0, 10));
// A click in the preview does the same as one on the small sheet.
const leeg = frameDoc('#etFrame').querySelector('.leeg[data-vakje="12"]');
ctrlKlik(leeg);
geval('voorbeeld ctrl', [et().start, et().overslaan]);
await rustig();
frameDoc('#etFrame').querySelector('[data-vakje="2"]').dispatchEvent(new MouseEvent('click', { bubbles: true }));
geval('voorbeeld klik', [et().start, et().overslaan]);
await rustig();
// A slow answer that arrives after a newer one is dropped.
window.houd = 'etiket_html';
cel(6).dispatchEvent(new MouseEvent('click', { bubbles: true }));
await wacht(() => window.laat);
const laatOud = window.laat; window.laat = null;
cel(8).dispatchEvent(new MouseEvent('click', { bubbles: true }));
await wacht(() => frameDoc('#etFrame').querySelector('.et.start[data-vakje="8"]'));
laatOud();
await rustig();
geval('laat antwoord genegeerd', [!!frameDoc('#etFrame').querySelector('.et.start[data-vakje="8"]'), !!frameDoc('#etFrame').querySelector('.et.start[data-vakje="6"]')]);
// Corrections: typed with a comma, rounded to 0.1, limited to 10.
q('#etPrinterBlok').open = true;
typ('#etCorX', '1,25'); kies('#etCorX', '1,25');
typ('#etCorY', '12'); kies('#etCorY', '12');
geval('correctie', [JSON.parse(localStorage.getItem('etiketWerkplek')).correctie, q('#etCorX').value, q('#etCorY').value]);
typ('#etCorY', 'x'); kies('#etCorY', 'x');
geval('correctie onleesbaar', JSON.parse(localStorage.getItem('etiketWerkplek')).correctie.y);
// A settings change goes to everyone and redraws the preview.
const n = vragen('etiket_html').length;
q('#etOpmaak').open = true;
const kader = q('[data-inst="kaders"]'); kader.checked = true; kader.dispatchEvent(new Event('change', { bubbles: true }));
await wacht(() => vragen('etiket_html').length > n);
await rustig();
geval('kaders opgeslagen', (await api('etiket_instellingen', {})).adres.kaders);
geval('opmaak onthouden', JSON.parse(localStorage.getItem('etiketWerkplek')).opmaakOpen);
return gevallen;)",
    });
    // The cells follow one rule: skipped cells before the start are dropped. With start 3 and 4
    // and 9 skipped, a click on 7 leaves only 9. Two labels then take 7 and 8, so cells 1 to 6
    // read gebruikt, 7 start, 8 vol, 9 over, and 10 has no mark. A ctrl click on 3 with start 5
    // does nothing, and a second ctrl click on 6 takes the skip away again. The corrections go
    // from 1,25 to 1.3, from 12 to the limit 10 and from x to 0.
    nagaan(r, {
        {"zonder keuze: tekst", {"tekst", true}},
        {"etikdlg", true},
        {"met klant: klanten", SJson::array({"klanten", SJson::array({2})})},
        {"markup als tekst", {true, true}},
        {"telling", "2 etiketten op 1 vel · laatste vel tot vakje 2"},
        {"in het voorbeeld", {true, true}},
        {"zoeken", {"Kapsalon Knip"}},
        {"niets gevonden", "Geen klanten gevonden"},
        {"ctrl 3 bij start 5", SJson::array({5, SJson::array()})},
        {"4 en 9 over", SJson::array({4, SJson::array({9})})},
        {"voor 7", SJson::array({3, SJson::array({4, 9})})},
        {"klik 7", SJson::array({7, SJson::array({9})})},
        {"staten", {"gebruikt", "gebruikt", "gebruikt", "gebruikt", "gebruikt", "gebruikt", "start", "vol", "over", "-"}},
        {"voorbeeld ctrl", SJson::array({7, SJson::array({9, 12})})},
        {"voorbeeld klik", SJson::array({2, SJson::array({9, 12})})},
        {"laat antwoord genegeerd", {true, false}},
        {"correctie", SJson::array({SJson{{"x", 1.3}, {"y", 10}}, "1,3", "10"})},
        {"correctie onleesbaar", 0},
        {"kaders opgeslagen", true},
        {"opmaak onthouden", true},
    });
    // Script, screenshot and script: a lower number means that a step did not yield its value.
    EXPECT_EQ(r.waarden.size(), 3u);
}

// The continue cell is kept per sheet format, under vorige in the stored workstation settings. The
// test takes one format through a print, a test sheet, a full sheet and a cancelled and a saved
// PDF, and looks at the stored cell after each.
TEST_F(EtikettenScherm, AfdrukkenOnthoudtHetVorigeVel) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("/usr/sbin/cupsd");
    // Two queues, with A as the default one: an empty printer choice goes to A and only an
    // explicit choice reaches B. The object must outlive the run, as the job counts are asked of
    // it at the end.
    vz::test::PrivateCups cups({{"A", true}, {"B"}});
    // The script can wait up to 120 seconds for a print to finish, so a server that did not start
    // is reported here first.
    ASSERT_TRUE(cups.klaar);
    ::unsetenv("VELDORIX_ZEV_PRINTER");
    const fs::path doel = tmp.pad / "etiketten.pdf";
    // The save dialog: cancelled the first time, the chosen path after that.
    const fs::path bin = vz::toets::opslaan_eerst_geannuleerd(tmp.pad, doel);
    // This run needs its own PATH, with bin in front so that the save dialog of the test is found
    // before an installed one, so it passes the environment itself and repeats VELDORIX_DB to
    // reach the fixture's database. Around each print or PDF the script waits for bezig to come on
    // before it waits for it to go off: waiting only for off could succeed before the action has
    // begun.
    auto r = vz::toets::stappen_draaien(tmp.pad, {BEGIN + R"(
// A stored printer that is gone falls back to the default.
localStorage.setItem('etiketWerkplek', JSON.stringify({ bron: 'tekst', printer: 'Weg' }));
await etiketOpen({ soort: 'adres', klantIds: [] });
await wacht(() => et().printers);
geval('printer weg', [et().printer, [...q('#etPrinterKeuze').options].map(o => o.textContent)]);
typ('#etTekst', 'BREEKBAAR\nDeze kant boven');
typ('#etAantalTekst', '10'); kies('#etAantalTekst', '10');
await wacht(() => et().info && et().info.etiketten === 10);
await rustig();
const vel = et().info.vel.id;
const vorige = () => (JSON.parse(localStorage.getItem('etiketWerkplek')).vorige || {})[vel] ?? null;
const af = async () => { klik('#etikDlg [data-a=afdrukken]'); await wacht(() => et().bezig); await wacht(() => !et().bezig, 120000); await rustig(); };
await af();
geval('10 gedrukt', [tekst('#etMelding'), vorige()]);
geval('verder aangeboden', tekst('#etikDlg [data-a=verder]'));
// A test sheet stores nothing.
q('#etPrinterBlok').open = true;
kies('#etPrinterKeuze', 'B');
klik('#etikDlg [data-a=proef]');
await wacht(() => et().bezig); await wacht(() => !et().bezig, 120000); await rustig();
geval('proefvel', [tekst('#etMelding'), vorige()]);
// Exactly 24 removes the entry.
typ('#etAantalTekst', '24'); kies('#etAantalTekst', '24');
await wacht(() => et().info.etiketten === 24);
await rustig();
kies('#etPrinterKeuze', '');
await af();
geval('24 gedrukt', [tekst('#etMelding'), vorige(), !!q('#etikDlg [data-a=verder]')]);
// A cancelled PDF shows nothing and stores nothing; the next one saves.
typ('#etAantalTekst', '5'); kies('#etAantalTekst', '5');
await wacht(() => et().info.etiketten === 5);
await rustig();
klik('#etikDlg [data-a=pdf]');
await wacht(() => et().bezig); await wacht(() => !et().bezig, 60000); await rustig();
geval('pdf geannuleerd', [tekst('#etMelding'), vorige()]);
klik('#etikDlg [data-a=pdf]');
await wacht(() => et().bezig); await wacht(() => !et().bezig, 60000); await rustig();
geval('pdf', [tekst('#etMelding').startsWith('PDF opgeslagen: '), vorige()]);
// A roll never stores a continue cell.
const rol = et().vellen.find(v => v.soort === 'rol');
localStorage.setItem('etiketWerkplek', JSON.stringify({ bron: 'tekst' }));
kies('#etVel', String(rol.id));
await wacht(() => et().info && et().info.vel.id === rol.id);
await rustig();
await af();
geval('rol', [JSON.parse(localStorage.getItem('etiketWerkplek')).vorige ?? null, !!q('#etMini')]);
geval('rolhint', alle('#etikDlg .et-klein').map(e => e.textContent).find(x => x.startsWith('Eén etiket per pagina')) ?? null);
return gevallen;)"},
                            {"VELDORIX_DB=" + db().string(), "DISPLAY=:99", "PATH=" + bin.string() + ":" + std::getenv("PATH")});
    // The stored cell is the one after the last label. Ten labels from cell 1 give 11, and the
    // test sheet leaves 11 alone. Twenty-four fill the 24-cell sheet, so the entry goes and with
    // it the offer to continue. The cancelled PDF leaves it empty, and the saved one with five
    // labels gives 6, so a PDF counts like a print. The roll has one label a page and thus no next
    // cell; the stored settings are reset before it, so that the 6 cannot hide the outcome.
    nagaan(r, {
        {"printer weg", SJson::array({"", {"Standaardprinter (A)", "A", "B"}})},
        {"10 gedrukt", SJson::array({"10 etiketten naar A gestuurd.", 11})},
        {"verder aangeboden", "Verder op het vorige vel (vakje 11)"},
        {"proefvel", SJson::array({"Proefvel naar B gestuurd.", 11})},
        {"24 gedrukt", SJson::array({"24 etiketten naar A gestuurd.", nullptr, false})},
        {"pdf geannuleerd", SJson::array({"", nullptr})},
        {"pdf", SJson::array({true, 6})},
        {"rol", SJson::array({nullptr, false})},
        {"rolhint", "Eén etiket per pagina, op het formaat van het etiket. Elke pagina gaat op dat formaat naar de printer; "
                    "stel zo nodig in de printerinstellingen het juiste papier van de labelprinter in."},
    });
    // A gets the jobs of 10 labels, 24 labels and the roll; the two PDF actions make none.
    EXPECT_EQ(cups.banen("A"), 3);
    EXPECT_EQ(cups.banen("B"), 1);
    // The first PDF attempt was cancelled, so the file comes from the second.
    EXPECT_TRUE(fs::exists(doel));
}

// Editing works on a copy: an own format starts from the sizes of the current one under a new
// name, and saving makes the copy the format of the current label kind. Deleting it returns that
// kind to its default, which the last case checks by its code.
TEST_F(EtikettenScherm, FormaateditorMaaktKopieRekentEnSlaatOp) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // typ() stands for typing and kies() for leaving the field, and the editor treats them
    // differently. A cleared column count keeps its last value of 4 while typing and becomes 1
    // only when the field is left, so there is no empty count to work with in between.
    auto r = draai({R"(
await etiketOpen({ soort: 'product', producten: [] });
const v = et().vellen.find(x => x.id === et().inst.product.velId);
geval('product standaard', v.code);
klik('#etikDlg [data-a=eigenFormaat]');
await wacht(() => q('#etENaam'));
geval('kopie', [q('#etENaam').value, q('[data-e=merken]').value, !!q('[data-a=eVerwijderen]'), document.activeElement === q('#etENaam'),
  q('[data-e=etiketBreedte]').value, q('[data-e=etiketHoogte]').value, q('[data-e=kolommen]').value, q('[data-e=rijen]').value]);
// Columns: "3,5" gives 4 while typing; a cleared field left gives 1.
typ('[data-e=kolommen]', '3,5');
geval('3,5', et().editor.kolommen);
typ('[data-e=kolommen]', '');
geval('leeg tijdens typen', et().editor.kolommen);
kies('[data-e=kolommen]', '');
geval('leeg verlaten', [et().editor.kolommen, q('[data-e=kolommen]').value]);
// Margins for 3 × 70 mm on 210 mm are 0, never negative.
kies('[data-e=kolommen]', '3');
kies('[data-e=etiketBreedte]', '70');
kies('[data-e=tussenKolommen]', '0');
kies('[data-e=papierBreedte]', '210');
klik('#etikDlg [data-a=marges]');
geval('marges', [et().editor.margeLinks, q('[data-e=margeLinks]').value, et().editor.margeBoven]);
kies('[data-e=etiketBreedte]', '75');
klik('#etikDlg [data-a=marges]');
geval('marges te breed', et().editor.margeLinks);
kies('[data-e=etiketBreedte]', '63,5');
klik('#etikDlg [data-a=marges]');
// Save: the copy becomes the format of the kind.
typ('#etENaam', 'Mijn vel');
klik('#etikDlg [data-a=eOpslaan]');
await wacht(() => !et().editor);
await rustig();
const eigen = et().vellen.find(x => x.naam === 'Mijn vel');
geval('opgeslagen', [eigen.kolommen, eigen.margeLinks, et().inst.product.velId === eigen.id, toastTekst()]);
geval('bewerken zichtbaar', !!q('#etikDlg [data-a=bewerken]'));
// A second copy under the same name: the save's message in the editor, which stays open.
klik('#etikDlg [data-a=eigenFormaat]');
await wacht(() => q('#etENaam'));
typ('#etENaam', 'Mijn vel');
klik('#etikDlg [data-a=eOpslaan]');
await wacht(() => tekst('#etEMelding'));
geval('dubbel', [tekst('#etEMelding'), !!et().editor]);
// Escape asks about the editor's work, and "Weggooien" closes only the editor.
q('#etENaam').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
await wacht(() => q('dialog.bevestig .ja'));
geval('escape vraagt', tekst('dialog.bevestig .bevestig-tekst'));
klik('dialog.bevestig .ja');
await wacht(() => !et().editor);
await rustig();
geval('escape', [et() !== null && !et().editor, Etiketten.isOpen()]);
// A roll: grid and margins hidden, saved as 1 × 1 with paper equal to the label.
klik('#etikDlg [data-a=eigenFormaat]');
await wacht(() => q('#etENaam'));
typ('#etENaam', 'Mijn rol');
klik('#etikDlg [data-a=eSoort][data-v=rol]');
geval('rol velden', [!!q('[data-e=kolommen]'), !!q('[data-e=margeLinks]'), !!q('[data-e=etiketBreedte]')]);
kies('[data-e=etiketBreedte]', '57'); kies('[data-e=etiketHoogte]', '32');
klik('#etikDlg [data-a=eOpslaan]');
await wacht(() => !et().editor);
await rustig();
const rol = et().vellen.find(x => x.naam === 'Mijn rol');
geval('rol opgeslagen', [rol.kolommen, rol.rijen, rol.papierBreedte, rol.papierHoogte, q('#etVel').selectedOptions[0].textContent]);
// Delete the own roll: the kind falls back to its default.
klik('#etikDlg [data-a=bewerken]');
await wacht(() => q('[data-a=eVerwijderen]'));
klik('#etikDlg [data-a=eVerwijderen]');
await wacht(() => q('.bevestig-wrap .ja'));
geval('vraag', tekst('.bevestig-tekst'));
klik('.bevestig-wrap .ja');
await wacht(() => !et().editor);
await rustig();
geval('verwijderd', [et().vellen.some(x => x.naam === 'Mijn rol'), et().vellen.find(x => x.id === et().inst.product.velId).code]);
return gevallen;)"});
    // The margins share out what the labels leave of the paper. Three labels of 70 mm fill 210 mm,
    // which gives 0. At 75 mm they need 225 mm and the result is 0 again instead of -7.5. At 63.5
    // mm they take 190.5 mm, leaving 19.5 and so 9.75 on each side. Seven rows of 38.1 mm on 297
    // mm of A4 leave 30.3, hence 15.15 at the top. The roll takes its paper size from the label,
    // 57 by 32, with one row and one column.
    nagaan(r, {
        {"product standaard", "a4-3x7-63x38"},
        {"kopie", {"A4 · 3 × 7 · 63,5 × 38,1 mm (eigen)", "", false, true, "63,5", "38,1", "3", "7"}},
        {"3,5", 4},
        {"leeg tijdens typen", 4},
        {"leeg verlaten", SJson::array({1, "1"})},
        {"marges", SJson::array({0, "0", 15.15})},
        {"marges te breed", 0},
        {"opgeslagen", SJson::array({3, 9.75, true, "Etiketformaat opgeslagen"})},
        {"bewerken zichtbaar", true},
        {"dubbel", SJson::array({"Er is al een formaat met de naam \"Mijn vel\".", true})},
        {"escape vraagt", "De wijzigingen in “Etiketten” zijn nog niet opgeslagen. Wijzigingen weggooien?"},
        {"escape", {true, true}},
        {"rol velden", {false, false, true}},
        {"rol opgeslagen", SJson::array({1, 1, 57, 32, "Mijn rol · 57 × 32 mm"})},
        {"vraag", "Etiketformaat \"Mijn rol\" verwijderen?"},
        {"verwijderd", SJson::array({false, "a4-3x7-63x38"})},
    });
}

// Goes through the three kinds of slip on one customer's documents, then makes a second run on the
// same folder and database. That second run relies on two things the first leaves behind: the
// customers and documents, and the language en stored in the page as its last act.
TEST_F(EtikettenScherm, PakbonSoortenDocumentenNotitieEnMail) {
    VZ_PROGRAMMA_VEREIST("chromium");
    const fs::path bin = tmp.pad / "bin";
    fs::create_directories(bin);
    // Writes its arguments to a log, one per line, and ends, so no real mail program starts. The
    // stream is a temporary and closes at the end of the statement, which puts the whole script on
    // disk before it can be run.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (bin / "xdg.log").string() << "'\n";
    // A new file has no execute permission, and without it the script would not be started as a
    // program.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // Kept in a variable because both runs need the same values; VELDORIX_DB is what ties the
    // English run to the rows made in the first one.
    const std::vector<std::string> omgeving{"VELDORIX_DB=" + db().string(), "DISPLAY=:99",
                                            "PATH=" + bin.string() + ":" + std::getenv("PATH")};
    // The note case types five times and reads vzBezig in the same turn, before any timer can
    // fire: the work must count as pending while no request has gone out. After rustig() exactly
    // one request was added, holding the last text. The mail setting is changed only on its way to
    // the page, through wijzig, so the stored one keeps its value. That hook is set before the
    // dialog is opened again.
    auto r = vz::toets::stappen_draaien(tmp.pad, {BEGIN + KLANTEN + R"(
const h1 = await doc(ids.b, 0, '2026-03-01', [regel('Fiets <b>Deluxe</b>', 900, 2), regel('Montage', 60)]);
const h2 = await doc(ids.b, 4, '2026-03-05', [regel('Fietsbel', 5, 3)]);
window.ids.h1 = h1; window.ids.h2 = h2;
// Without a document nothing opens.
Pakbon.open({});
geval('zonder document', [Pakbon.isOpen(), toastTekst()]);
// A stored "werkbon" opens on the work slip, with this workstation's copies.
localStorage.setItem('pakbonOpties', JSON.stringify({ soort: 'werkbon', werkbonKopieen: 3 }));
Pakbon.open({ CardsHandle: h1, FullCardID: 'x' });
await wacht(() => pb() && pb().info);
await rustig();
geval('werkbon', [pb().soort, q('#pbKopieen').value, tekst('#pbAdresKop'), !!q('dialog.pakdlg')]);
geval('documenten', alle('#pbDocs label span:first-of-type').map(s => s.textContent));
// The numbers carry the year the documents were made in: read back, not written here.
const nummer = async h => (await api('factuur', { cardsHandle: h })).kop.FullCardID;
geval('nummers', [await nummer(h2), await nummer(h1)]);
klik('#pakDlg [data-a=soort][data-v=pakbon]');
await wacht(() => vragen('pakbon_html').pop()[1].soort === 'pakbon');
await rustig();
geval('pakbon', [q('#pbKopieen').value, tekst('#pbAdresKop'), !!q('[data-optie=samenvoegen]')]);
klik('#pakDlg [data-a=soort][data-v=werkbon]');
await wacht(() => vragen('pakbon_html').pop()[1].soort === 'werkbon');
await rustig();
geval('terug naar werkbon', [q('#pbKopieen').value, tekst('#pbAdresKop'), JSON.parse(localStorage.getItem('pakbonOpties')).soort]);
// Combining: only on a warehouse slip with two or more documents.
klik('#pakDlg [data-a=soort][data-v=magazijnbon]');
await wacht(() => vragen('pakbon_html').pop()[1].soort === 'magazijnbon');
await rustig();
geval('samenvoegen bij 1', [!!q('[data-optie=samenvoegen]'), !!q('#pakDlg [data-a=mail]')]);
const vak = q('#pbDocs input[data-doc="' + h2 + '"]');
vak.checked = true; vak.dispatchEvent(new Event('change', { bubbles: true }));
await wacht(() => vragen('pakbon_html').pop()[1].cardsHandles.length === 2);
await rustig();
geval('samenvoegen bij 2', [!!q('[data-optie=samenvoegen]'), pb().chs[0] === h1, tekst('#pakDlg h4 .pb-klein')]);
klik('#pakDlg [data-a=soort][data-v=pakbon]');
await rustig();
geval('samenvoegen op pakbon', !!q('[data-optie=samenvoegen]'));
// A note: one request after the last key.
const n = vragen('pakbon_html').length;
for (const s of ['B', 'Be', 'Bel', 'Bel a', 'Bel aan']) typ('#pbTekst', s);
const wachtend = vzBezig.wat().includes('pakbon') && vragen('pakbon_html').length === n;
await rustig();
geval('notitie', [wachtend, vragen('pakbon_html').length - n, vragen('pakbon_html').pop()[1].tekst]);
// Nothing chosen: the preview asks for a document; print, PDF and mail are off.
for (const h of [h1, h2]) { const v = q('#pbDocs input[data-doc="' + h + '"]'); v.checked = false; v.dispatchEvent(new Event('change', { bubbles: true })); }
await rustig();
geval('niets gekozen', [frameDoc('#pbFrame').body.textContent, ['afdrukken', 'pdf', 'mail'].map(a => q('#pakDlg [data-a=' + a + ']').disabled)]);
const v1 = q('#pbDocs input[data-doc="' + h1 + '"]'); v1.checked = true; v1.dispatchEvent(new Event('change', { bubbles: true }));
await wacht(() => pb().info);
await rustig();
// Sending itself: the mail button opens the form; an empty To is refused.
klik('#pakDlg [data-a=mail]');
await wacht(() => q('#pbAan'));
typ('#pbAan', ' ');
klik('#pakDlg [data-a=versturen]');
geval('leeg aan', [tekst('#pbMelding'), document.activeElement === q('#pbAan')]);
// What was typed in the mail is its work: Escape asks, and "Weggooien" closes the form.
q('#pbAan').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
await wacht(() => q('dialog.bevestig .ja'));
geval('escape vraagt', tekst('dialog.bevestig .bevestig-tekst'));
klik('dialog.bevestig .ja');
await wacht(() => !q('#pbAan'));
await rustig();
geval('escape sluit het formulier', [!!q('#pbAan'), Pakbon.isOpen(), tekst('#pbMelding')]);
return gevallen;)",
                                                  "@schermafdruk " + afdruk("pakbon.png") + " 1400x900",
                                                  BEGIN + R"(
// With the mail program as method the button prepares the mail at once.
Dialoog.boven()._annuleren('kruis');
await wacht(() => !Pakbon.isOpen());
// A customer name holding markup shows as text, and so does a document number: the own
// company's prefix goes in front of the numbers made after it.
await api('bedrijf_opslaan', { bedrijfsnaam: 'Zezudo', voorvoegsel: '<b>Z</b>', landId: null });
const h3 = await doc(ids.a, 1, '2026-03-07', [regel('Broodkrat', 12, 4)]);
Pakbon.open({ cardsHandle: h3 });
await wacht(() => pb() && pb().info);
await rustig();
geval('markup', [tekst('#pbSub').startsWith('<b>Bakkerij</b> & Zn · '), q('#pbSub b') === null]);
const nr3 = (await api('factuur', { cardsHandle: h3 })).kop.FullCardID;
geval('markup in het nummer', [nr3.startsWith('<b>Z</b>'), alle('#pbDocs label span:first-of-type').map(s => s.textContent).includes('Offerte ' + nr3),
  q('#pbDocs b') === null]);
Dialoog.boven()._annuleren('kruis');
await wacht(() => !Pakbon.isOpen());
window.wijzig.mail_instellingen = a => Object.assign({}, a, { methode: 'mailprogramma' });
Pakbon.open({ cardsHandle: ids.h1, soort: 'pakbon' });
await wacht(() => pb() && pb().info);
await rustig();
geval('knop', tekst('#pakDlg [data-a=mail]'));
klik('#pakDlg [data-a=mail]');
await wacht(() => pb().bezig);
await wacht(() => !pb().bezig, 60000);
await rustig();
geval('mailprogramma', [!!q('#pbAan'), tekst('#pbMelding')]);
localStorage.setItem('taal', 'en');
return gevallen;)"},
                                            omgeving);
    // The copies belong to the kind of slip: the stored 3 shows on the work slip, the packing slip
    // has 1, and going back gives 3 again. Combining needs both a warehouse slip and at least two
    // documents, so it is absent with one document and goes away on the packing slip with two
    // still chosen. The document numbers hold the current year and are left out of this table; the
    // checks below take them from the gathered values.
    nagaan(r, {
        {"zonder document", SJson::array({false, "Kies eerst een factuur of offerte"})},
        {"werkbon", SJson::array({"werkbon", "3", "Werkadres", true})},
        {"markup", {true, true}},
        {"markup in het nummer", {true, true, true}},
        {"pakbon", SJson::array({"1", "Afleveradres", false})},
        {"terug naar werkbon", SJson::array({"3", "Werkadres", "werkbon"})},
        {"samenvoegen bij 1", {false, false}},
        {"samenvoegen bij 2", SJson::array({true, true, "· 2 gekozen"})},
        {"samenvoegen op pakbon", false},
        {"notitie", SJson::array({true, 1, "Bel aan"})},
        {"niets gekozen", SJson::array({"Kies links een document.", {true, true, true}})},
        {"leeg aan", SJson::array({"Vul een e-mailadres in bij Aan.", true})},
        {"escape vraagt", "De wijzigingen in “Pakbon, magazijnbon en werkbon” zijn nog niet opgeslagen. Wijzigingen weggooien?"},
        {"escape sluit het formulier", SJson::array({false, true, ""})},
        {"knop", "E-mailen…"},
        {"mailprogramma", SJson::array({false, "E-mail staat klaar in je mailprogramma; vul daar het adres in."})},
    });
    EXPECT_EQ(r.waarden.size(), 3u);
    // nagaan() may have returned early on a failed run, which does not stop this test, so the list
    // is checked again before back().
    if (!r.waarden.empty()) {
        const SJson& w = r.waarden.back();
        // The default of two empty texts keeps the indexes 0 and 1 valid if the numbers were not
        // gathered; the prefix checks then fail with a readable message. The order confirmation
        // was read first, so it is at 0.
        const std::string oc = w.value("nummers", SJson::array({"", ""}))[0], f = w.value("nummers", SJson::array({"", ""}))[1];
        // Only the letter and the tail are fixed, because the part between them changes with the
        // year. Both numbers end in -1: each of these two kinds counts from one on its own.
        EXPECT_TRUE(oc.starts_with("B") && oc.ends_with("-1")) << oc;
        EXPECT_TRUE(f.starts_with("F") && f.ends_with("-1")) << f;
        // The later order confirmation of 5 March stands above the invoice of 1 March, although
        // the dialog was opened from the invoice.
        EXPECT_EQ(w["documenten"], (SJson{"Orderbevestiging " + oc, "Factuur " + f}));
    }

    // The same screens in English, with real rows.
    auto en = vz::toets::stappen_draaien(tmp.pad, {BEGIN + R"(
const h = (await api('pakbon_documenten', { cardsHandle: 1 }).catch(() => null));
const docs = await api('klanten', {});
const kl = toObjects(docs).find(k => k.Bedrijfsnaam === 'Fietsenmaker Van Dijk').KlantID;
Pakbon.open({ cardsHandle: (h && h.documenten[0] ? h.documenten[0].cardsHandle : 1), soort: 'magazijnbon' });
await wacht(() => pb() && (pb().info || pb().laadFout));
await rustig();
return [tekst('#pakDlg .pb-titel'), tekst('#pakDlg [data-a=afdrukken]'), kl > 0];)",
                                                   "@schermafdruk " + afdruk("pakbon-en.png") + " 1400x900",
                                                   BEGIN + R"(
Dialoog.boven()._annuleren('kruis');
await wacht(() => !Pakbon.isOpen());
const rows = toObjects(await api('klanten', {}));
await etiketOpen({ soort: 'adres', klantIds: rows.map(r => r.KlantID) });
return [tekst('#etTelling'), tekst('#etTitel')];)",
                                                   "@schermafdruk " + afdruk("etiketten-en.png") + " 1400x900"},
                                             omgeving);
    ASSERT_EQ(en.run.code, 0) << en.run.fout << en.run.uit;
    ASSERT_GE(en.waarden.size(), 2u) << en.run.uit;
    // The third value tells that the customer from the first run was found, so this run really
    // works on the same database.
    EXPECT_EQ(en.waarden[0], (SJson{"Packing slip, picking list and work order", "Print", true}));
    // Index 2 because the screenshot step between the two scripts takes index 1. All customers are
    // passed, and the three from the first run make three labels from cell 1 on.
    EXPECT_EQ(en.waarden[2][0], "3 labels on 1 sheet · last sheet up to label 3");
}

// A German customer of a Belgian company: a quote of 10 chairs and 4 tables became an order
// confirmation, and a second order holds 2 chairs. The slip dialog of the order offers the two
// orders, not the quote beside them, so the combined list counts 12 chairs and 4 tables; the
// slip and the customer form's address block end with the country.
TEST_F(EtikettenScherm, PakbonZonderOmgezetteOfferteEnMetLand) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The quote becomes an order through factuur_uit_offerte and is then saved again with the
    // versie that came with reading it for editing. Document numbers depend on the year, so the
    // script swaps them for fixed words before they are gathered. It ends with a bare return of
    // gevallen after the last screenshot, as nagaan() compares the last value only.
    auto r = draai({R"(
await api('bedrijf_opslaan', { bedrijfsnaam: 'Houtatelier Gent', landId: 18 });
const kl = await klant('Möbelhaus Rhein', { _locaties: [{ LocatieID: -1, Adres: 'Hohe Straße 41', Postcode: '50667', Plaats: 'Köln',
  Land: 'Duitsland', IsHoofdLocatie: 1, IsFactuurAdres: 1 }] });
const lijnen = [regel('Stoel', 40, 10), regel('Tafel', 300, 4)];
const offerte = await doc(kl, 1, '2026-03-01', lijnen);
const o = await api('factuur_uit_offerte', { cardsHandle: offerte, bedrijf: null, soort: 4 });
const od = await api('factuur', { cardsHandle: o.cardsHandle, bewerken: true });
await api('factuur_opslaan', { cardsHandle: o.cardsHandle, versie: od.versie, kop: { datum: '2026-03-02', regelsIncl: false }, regels: lijnen });
const order2 = await doc(kl, 4, '2026-03-03', [regel('Stoel', 40, 2)]);
const nummer = async h => (await api('factuur', { cardsHandle: h })).kop.FullCardID;
const n = { offerte: await nummer(offerte), order: await nummer(o.cardsHandle), order2: await nummer(order2) };
window.ids = { kl, order: o.cardsHandle, order2 };
Pakbon.open({ cardsHandle: o.cardsHandle, soort: 'magazijnbon' });
await wacht(() => pb() && pb().info);
await rustig();
geval('aangeboden', alle('#pbDocs label span:first-of-type').map(s => s.textContent)
  .map(s => s.replace(n.order2, 'ORDER2').replace(n.order, 'ORDER').replace(n.offerte, 'OFFERTE')));
const vak = q('#pbDocs input[data-doc="' + order2 + '"]');
vak.checked = true; vak.dispatchEvent(new Event('change', { bubbles: true }));
await wacht(() => q('[data-optie=samenvoegen]'));
const samen = q('[data-optie=samenvoegen]');
samen.checked = true; samen.dispatchEvent(new Event('change', { bubbles: true }));
await wacht(() => vragen('pakbon_html').length && vragen('pakbon_html').pop()[1].samenvoegen === true);
await rustig();
const nummers = s => s.replace(n.order2, 'ORDER2').replace(n.order, 'ORDER').replace(n.offerte, 'OFFERTE');
geval('verzamellijst', [...frameDoc('#pbFrame').querySelectorAll('tr.regel')].map(tr => {
  // The description: the first plain cell with text (these lines have no product code).
  const oms = [...tr.children].find(td => !td.className && td.textContent.trim());
  const bronnen = oms && oms.querySelector('.bronnen');
  return [oms ? oms.firstChild.textContent : '', tr.querySelector('td.aantal').textContent, bronnen ? nummers(bronnen.textContent) : ''];
}));
geval('verzamellijst documenten', [...frameDoc('#pbFrame').querySelectorAll('.velden .waarde')].map(d => nummers(d.textContent)));
return gevallen;)",
                                      "@schermafdruk " + afdruk("pakbon-verzamellijst.png") + " 1400x900",
                                      R"(
klik('#pakDlg [data-a=soort][data-v=pakbon]');
await wacht(() => vragen('pakbon_html').pop()[1].soort === 'pakbon');
await rustig();
const blok = frameDoc('#pbFrame').querySelector('.adres');
geval('afleveradres', blok ? [...blok.querySelectorAll('.regel')].map(d => d.textContent) : null);
return gevallen;)",
                                      "@schermafdruk " + afdruk("pakbon-duitsland.png") + " 1400x900",
                                      R"(
Dialoog.boven()._annuleren('kruis');
await wacht(() => !Pakbon.isOpen());
await KlantForm.open(ids.kl);
await wacht(() => q('.kf-zij .doos'));
await rustig();
geval('klantvoorbeeld', [...q('.kf-zij .doos').children].map(d => d.textContent));
return gevallen;)",
                                      "@schermafdruk " + afdruk("klant-duitsland.png") + " 1400x900",
                                      "return gevallen;"});
    // The combined list adds 10 and 2 chairs to 12 and names both sources with their share. The
    // tables come from one order only, so their source is left blank. With the quote's 10 chairs
    // added as well, the count would be 22. Both address blocks put the country last, in capitals,
    // from the Duitsland stored with the address, and put two spaces between postcode and town.
    nagaan(r, {
        {"aangeboden", SJson::array({"Orderbevestiging ORDER2", "Orderbevestiging ORDER"})},
        {"verzamellijst", SJson::array({SJson::array({"Stoel", "12", "ORDER (10) · ORDER2 (2)"}),
                                        SJson::array({"Tafel", "4", ""})})},
        {"verzamellijst documenten", SJson::array({"ORDER, ORDER2"})},
        {"afleveradres", SJson::array({"Möbelhaus Rhein", "Hohe Straße 41", "50667  Köln", "DUITSLAND"})},
        {"klantvoorbeeld", SJson::array({"Möbelhaus Rhein", "Hohe Straße 41", "50667  Köln", "DUITSLAND"})},
    });
}

// Product numbers run in the order of creation, so in the expected values 1 is the bolt, whose
// stock is kept, and 2 is the nut, whose stock is not. Pairs are product number and label count.
TEST_F(EtikettenScherm, ProductenZoekenKiezenEnVoorraad) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // An unknown product number, -1 here, is dropped from the opening list, and a count of 2.6 is
    // rounded to 3. Near the end the script sets the count too high and then back to 3, waiting
    // for 12 + 3 = 15 labels and for the error to clear, so that the screenshot shows a valid
    // sheet.
    auto r = draai({R"(
const maak = extra => api('product_opslaan', Object.assign({ omschrijving: '', eenheid: 'stuk', groep: '', btw: 21, prijs: 1, kostprijs: 0,
  kostBtw: 21, dealerprijs: 0, dealerBtw: 21, voorraadBijhouden: false, drempel: 0, beginvoorraad: 0 }, extra));
const bout = (await maak({ code: 'BOUT-8', omschrijving: 'Bout <i>M8</i>', prijs: 0.35, voorraadBijhouden: true, beginvoorraad: 12 })).id;
const moer = (await maak({ code: 'MOER-8', omschrijving: 'Moer M8', prijs: 0.1 })).id;
await maak({ code: 'RING-8', omschrijving: 'Sluitring M8', prijs: 0.05 });
// From the Products tab with the focused product.
toonTab('producten');
await wacht(() => q('#producten .pgrid tbody tr[data-i]'));
await rustig();
geval('knop op de productentab', !!q('#producten .p-etiket'));
q('#producten .pgrid tbody tr[data-i]').click();
const gekozen = () => et().producten.map(p => [p.id, p.aantal]);
if (q('#producten .p-etiket')) {
  klik('#producten .p-etiket');
  await wacht(() => et() && et().info && et().prodLijst);
  await rustig();
  geval('van de tab', [et().soort, et().producten.length]);
  await etiketDicht();
}
await etiketOpen({ soort: 'product', producten: [{ id: bout, aantal: 2.6 }, { id: -1 }] });
await wacht(() => et().prodLijst);
geval('geopend', gekozen());
geval('naam als tekst', [tekst('#etProdLijst .naam'), q('#etProdLijst i') === null]);
// Search, Enter takes the first result; choosing it again adds one.
typ('#etZoekProd', 'm8');
geval('resultaten', alle('#etProdResultaten button').map(b => b.textContent));
typ('#etZoekProd', 'moer');
q('#etZoekProd').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
geval('enter', [gekozen(), q('#etZoekProd').value, document.activeElement === q('#etZoekProd')]);
typ('#etZoekProd', 'moer');
klik('#etProdResultaten button');
geval('nog een', gekozen());
typ('#etZoekProd', 'xyz');
geval('geen', tekst('#etProdResultaten'));
// Escape in a non-empty search only clears it.
q('#etZoekProd').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
geval('escape', [q('#etZoekProd').value, Etiketten.isOpen()]);
// Quantity = stock for products whose stock is kept.
klik('#etikDlg [data-a=voorraad]');
await wacht(() => vragen('etiket_html').pop()[1].producten.some(p => p.aantal === 12));
await rustig();
geval('voorraad', [gekozen(), tekst('#etProdTotaal'), tekst('#etTelling')]);
geval('in het voorbeeld', [frameDoc('#etFrame').body.textContent.includes('Bout <i>M8</i>'), frameDoc('#etFrame').querySelectorAll('.et svg').length > 0]);
const aantal = q('#etProdLijst [data-prod-aantal="1"]');
kies(aantal, '7000');
geval('grens', gekozen()[1]);
await rustig();
geval('te veel', [tekst('#etMelding'), q('#etMelding').classList.contains('fout')]);
kies(q('#etProdLijst [data-prod-aantal="1"]'), '3');
await wacht(() => et().info.etiketten === 15 && !et().fout);
await rustig();
return gevallen;)",
                    "@schermafdruk " + afdruk("etiketten-producten.png") + " 1400x900",
                    R"(
klik('#etikDlg [data-a=eigenFormaat]');
await wacht(() => q('#etENaam'));
return true;)",
                    "@schermafdruk " + afdruk("etiketten-editor.png") + " 1400x900"});
    // nagaan() does not fit here: the cases come back from the first step, and the steps after it
    // return other values.
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Two scripts and two screenshots. The exact count also guards the read of index 0 below.
    ASSERT_EQ(r.waarden.size(), 4u) << r.run.uit;
    const SJson& g = r.waarden[0];
    EXPECT_EQ(g["knop op de productentab"], true);
    EXPECT_EQ(g["van de tab"], (SJson{"product", 1}));
    // One pair remains of the two products asked for. The inner lists start with a number and not
    // with a text, so the braces make arrays and not an object.
    EXPECT_EQ(g["geopend"], (SJson{{1, 3}}));
    EXPECT_EQ(g["naam als tekst"], (SJson{"Bout <i>M8</i> · BOUT-8", true}));
    EXPECT_EQ(g["resultaten"], (SJson{"Bout <i>M8</i> · BOUT-8", "Moer M8 · MOER-8", "Sluitring M8 · RING-8"}));
    // Enter took the first match for moer with count 1, emptied the search field and left the
    // cursor in it, ready for the next product.
    EXPECT_EQ(g["enter"], (SJson{{{1, 3}, {2, 1}}, "", true}));
    EXPECT_EQ(g["nog een"], (SJson{{1, 3}, {2, 2}}));
    EXPECT_EQ(g["geen"], "Geen producten gevonden");
    EXPECT_EQ(g["escape"], (SJson{"", true}));
    // The bolt takes its stock of 12; the nut stays at the 2 it had, because its stock is not
    // kept. That makes 14, which fits on one sheet of 3 by 7 cells.
    EXPECT_EQ(g["voorraad"], (SJson{{{1, 12}, {2, 2}}, "14 etiketten", "14 etiketten op 1 vel · laatste vel tot vakje 14"}));
    EXPECT_EQ(g["in het voorbeeld"], (SJson{true, true}));
    // A count typed as 7000 is cut to 5000 for one product.
    EXPECT_EQ(g["grens"], (SJson{2, 5000}));
    // The limit also holds for the sum: 12 + 5000 = 5012 labels, so the per-product cut alone does
    // not let this through.
    EXPECT_EQ(g["te veel"], (SJson{"Dat zijn meer dan 5000 etiketten in één keer.", true}));
}
