// The customer form and the quick-invoice dialog through the real window: records typed
// into the form are read back with `klant_get`, so every case checks what was stored.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <tuple>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "kiesdialoog.h"
#include "schermstappen.h"

using vz::toets::SJson;

namespace {

// A business with two locations (the invoice location and a delivery address) and a contact
// linked to the second; the step answers its number.
constexpr const char* KLANT_MAKEN = R"(
const maakKlant = async (extra) => {
  const lk = await api('klant_lookups', {});
  const d = Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: 'Bakkerij Zoet BV', VolledigeNaam: 'Anna de Vries',
    _emails: [{ UniquePK: -1, Email: 'info@zoet.nl', VolledigeNaam: 'Anna', IsUseOnFactuurEmail: 1, IsUseOnOfferteEmail: 1 }],
    _locaties: [{ LocatieID: -1, _key: 'a', LocatieNaam: 'Hoofdkantoor', Adres: 'Dorpsstraat 1', Postcode: '1234 AB', Plaats: 'Utrecht', Land: 'Nederland',
        IsHoofdLocatie: 1, IsFactuurAdres: 1, IsBezorgAdres: 0, IsOfferteAdres: 1, IsOrderAdres: 1 },
      { LocatieID: -1, _key: 'b', LocatieNaam: 'Magazijn', Adres: 'Industrieweg 9', Postcode: '3500 XY', Plaats: 'Nieuwegein', Land: 'Nederland', IsBezorgAdres: 1 }],
    _contacten: [{ ContactID: -1, ContactNaam: 'Piet Jansen', Locaties: ['b'] }] }, extra || {});
  return (await api('klant_save', { klant: d })).klantId;
};
const open = async id => { await KlantForm.open(id); await wacht(() => q('.kf-zij .doos')); };
const tab = async k => { q('.kf-tabs [data-k="' + k + '"]').click(); await wachtTotRustig(); };
const voet = () => q('.kf-voet .melding').textContent;
const bewaar = async () => { q('.kf-opslaan').click(); await wacht(() => !KlantForm.isOpen() || KlantForm._staat().voetFout || q('.kf-voet .melding.fout')); await wachtTotRustig(); };
const vlaggen = l => ['IsHoofdLocatie', 'IsFactuurAdres', 'IsBezorgAdres', 'IsOfferteAdres', 'IsOrderAdres'].map(v => Number(l[v])).join('');
)";

// Puts the shared helpers in front of a step. A step ends in its own `return`, so its `const`
// names live only within that step and each one needs the helpers again. What the page itself
// keeps, such as preferences and stored customers, does carry over to the next.
std::string stap(const std::string& s) { return std::string(KLANT_MAKEN) + s; }

}  // namespace

// Eight steps in one window, each returning an object that is checked below in the same order.
// Most make their own customer with `maakKlant`, work the form by clicks and typing, save, and
// then read the customer back. The `klant_sluit` after such a read ends the editing of that
// customer. The order matters where a step changes the preferences: the fifth turns the automatic
// address blocks on, and the later steps run with that setting.
TEST(KlantFormScherm, FormulierLocatiesEnContacten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    const auto w = vz::toets::stappen_waarden(
        {stap(R"(
await wacht(() => window.vzKlaar);
// A new customer typed into the General address fields, Locations never opened.
await KlantForm.open();
await wacht(() => q('.kf-body [data-f="Bedrijfsnaam"]'));
typ('.kf [data-f="Bedrijfsnaam"]', 'Nieuw BV');
typ('.kf [data-af="Plaats"]', 'Zwolle');
typ('.kf [data-af="Adres"]', 'Markt 2');
const tabNaLocaties = q('.kf-tabs [data-k="locaties"]').textContent;
await bewaar();
const id = (await api('klanten', {})).rows.map(r => r[0]).sort((a, b) => b - a)[0];
const g = await api('klant_get', { klantId: id });
await api('klant_sluit', { klantId: id });
return { tabNaLocaties, locaties: g.locaties.map(l => [l.Adres, l.Plaats, vlaggen(l)]), toast: toastTekst() };)"),
         stap(R"(
// Closing asks nothing right after opening or after a tab switch; after one letter it asks.
const id = await maakKlant({ GeboorteDatum: null });
await open(id);
const meteen = voet();
q('.kf-sluit').click(); await wachtTotRustig();
const dichtMeteen = !KlantForm.isOpen();
await open(id);
await tab('factuur'); await tab('gegevens');
q('.kf-sluit').click(); await wachtTotRustig();
const dichtNaTab = !KlantForm.isOpen();
await open(id);
typ('.kf [data-f="VolledigeNaam"]', 'Anna de Vriesx');
q('.kf-sluit').click(); await wachtTotRustig();
const vraag = q('dialog.bevestig').textContent;
q('dialog.bevestig .ja').click(); await wachtTotRustig();
// A stored null birth date stays null through opening and saving.
await open(id);
const ongewijzigd = voet();
await bewaar();
const g = await api('klant_get', { klantId: id });
await api('klant_sluit', { klantId: id });
return { meteen, dichtMeteen, dichtNaTab, vraag, ongewijzigd, geboorte: g.klant.GeboorteDatum, open: KlantForm.isOpen() };)"),
         stap(R"(
// Reverse charge is cleared by switching to private, and private offers no "Btw verlegd".
const id = await maakKlant({ IsBtwVerlegd: 1, DefaultBtwPercentage: 0 });
await open(id);
await tab('factuur');
const zakelijk = [...q('.kf [data-x="btwKeuze"]').options].map(o => o.value);
const gekozen = q('.kf [data-x="btwKeuze"]').value;
q('.kf-soort [data-soort="0"]').click(); await wachtTotRustig();
const prive = [...q('.kf [data-x="btwKeuze"]').options].map(o => o.value);
const verlegd = KlantForm._staat().rec.IsBtwVerlegd;
await bewaar();
const g = await api('klant_get', { klantId: id });
await api('klant_sluit', { klantId: id });
return { zakelijk: zakelijk.includes('-2'), gekozen, prive: prive.includes('-2'), verlegd, opgeslagen: g.klant.IsBtwVerlegd, bedrijf: g.klant.IsBedrijf };)"),
         stap(R"(
// The add line: an invalid address stops Save on the E-mail tab; a valid one is added by Save.
const id = await maakKlant();
await open(id);
await tab('email');
typ('.kf [data-p="Email"]', 'fout@adres');
await tab('algemeen');
q('.kf-opslaan').click(); await wachtTotRustig();
const fout = { tab: KlantForm._staat().tab, veld: q('.kf [data-m="mailNieuw"]').textContent, open: KlantForm.isOpen() };
typ('.kf [data-p="Email"]', 'boekhouding@zoet.nl');
await bewaar();
const g = await api('klant_get', { klantId: id });
await api('klant_sluit', { klantId: id });
return { fout, emails: g.emails.map(e => [e.Email, e.VolledigeNaam, e.IsUseOnFactuurEmail, e.IsUseOnOfferteEmail]) };)"),
         stap(R"(
// The own attention text starts from the automatic lines; switched off and saved it is null
// (with the settings keeping the blocks automatic, so that Save does not fix them).
await api('voorkeuren_opslaan', { waarden: { autofillTav: 1, autofillBezorg: 1 }, verplicht: {} });
await Voorkeuren.laad();
const id = await maakKlant({ AdresblokTAV: 'Oude eigen tekst' });
await open(id);
await tab('factuur');
const vinkTav = q('.kf [data-eigen="AdresblokTAV"]');
const eerstAan = vinkTav.checked;
vinkTav.checked = false; vinkTav.dispatchEvent(new Event('change', { bubbles: true })); await wachtTotRustig();
await wacht(() => KlantForm._staat().preview && KlantForm._staat().preview.tavAuto);
const b = q('.kf [data-eigen="AdresblokBezorg"]');
b.checked = true; b.dispatchEvent(new Event('change', { bubbles: true })); await wachtTotRustig();
const bezorgTekst = q('textarea[data-f="AdresblokBezorg"]').value;
await bewaar();
const g = await api('klant_get', { klantId: id });
await api('klant_sluit', { klantId: id });
return { eerstAan, bezorgTekst, tav: g.klant.AdresblokTAV, bezorg: g.klant.AdresblokBezorg };)"),
         stap(R"(
// Locations: deleting the invoice location of two leaves one with all five flags; a copy
// has none; another delivery address leaves the rest on the first; the only delivery
// address cannot be unticked; a contact linked to a deleted location loses the link.
const id = await maakKlant();
await open(id);
await tab('locaties');
const s = KlantForm._staat();
q('.kf-body [data-actie="locWeg"][data-i="1"]').click(); await wachtTotRustig();
const naWeg = s.rec._locaties.map(vlaggen);
const contactNaWeg = s.rec._contacten[0].Locaties.slice();
q('.kf-body [data-actie="locKopie"][data-i="0"]').click(); await wachtTotRustig();
const naKopie = s.rec._locaties.map(vlaggen);
q('.kf-body [data-actie="locWeg"][data-i="1"]').click(); await wachtTotRustig();
await tab('algemeen');
q('.kf [data-actie="anderBezorg"]').click(); await wachtTotRustig();
const naAnder = s.rec._locaties.map(vlaggen);
const melding = q('.loc-melding').textContent;
const enige = q('.kf-body [data-vlag="IsBezorgAdres"][data-i="1"]');
enige.checked = false; enige.dispatchEvent(new Event('change', { bubbles: true })); await wachtTotRustig();
const geweigerd = { aangevinkt: q('.kf-body [data-vlag="IsBezorgAdres"][data-i="1"]').checked, melding: q('.loc-melding').textContent };
typ('.kf [data-lf="Adres"]', 'Havenkade 4');
typ('.kf [data-lf="Plaats"]', 'Rotterdam');
await bewaar();
const g = await api('klant_get', { klantId: id });
await api('klant_sluit', { klantId: id });
return { naWeg, contactNaWeg, naKopie, naAnder, melding, geweigerd, opgeslagen: g.locaties.map(l => [l.Adres, vlaggen(l)]), contact: g.contacten[0].Locaties };)"),
         stap(R"(
// Someone else's edit lock is shown alone; any other failure gets the prefix.
const echt = api;
api = (cmd, args) => (cmd === 'klant_get' ? Promise.reject('Klant 5 wordt nu bewerkt door Anna. Probeer het straks opnieuw.') : echt(cmd, args));
await KlantForm.open(5); await wachtTotRustig();
const bezet = toastTekst();
api = (cmd, args) => (cmd === 'klant_get' ? Promise.reject('Klant bestaat niet') : echt(cmd, args));
await KlantForm.open(5); await wachtTotRustig();
const anders = toastTekst();
api = echt;
return { bezet, anders, open: KlantForm.isOpen() };)"),
         stap(R"(
// Crafted names show as text in the form, its tabs and the preview.
window.geraakt = 0;
const id = await maakKlant({ Bedrijfsnaam: '<img src=x onerror="window.geraakt=1">' });
try { await api('bijlage_toevoegen', { klantId: id, naam: '<img src=y onerror="window.geraakt=2">.pdf', data: btoa('x') }); } catch (e) { /* a refused name shows nothing */ }
await open(id);
await tab('locaties');
KlantForm._staat().rec._locaties[0].LocatieNaam = '<img src=z onerror="window.geraakt=3">';
await tab('algemeen'); await tab('bijlagen'); await tab('locaties'); await wachtTotRustig();
const sub = q('.kf-kop .sub').textContent;
const imgs = document.querySelectorAll('.kf img').length;
KlantForm._staat().initial = JSON.stringify(KlantForm._staat().rec);
q('.kf-sluit').click(); await wachtTotRustig();
return { sub, imgs, geraakt: window.geraakt };)")});
    // An ASSERT, because the indexing below would run past the end if a step gave no value.
    ASSERT_EQ(w.size(), 8u);

    // The address was typed on the general tab, with no location in the record beforehand, so the
    // typing itself has to create one.
    const SJson& nieuw = w[0];
    // Read before saving: the counter on the tab follows the typing, not the stored customer.
    EXPECT_EQ(nieuw["tabNaLocaties"], "Locaties (1)");
    // The flags are read as digits in the order main, invoice, delivery, quote, order. A single
    // location carries all five, hence "11111"; in the later steps "11011" is everything except
    // delivery and "00100" is delivery alone.
    EXPECT_EQ(nieuw["locaties"], SJson::parse(R"([["Markt 2","Zwolle","11111"]])"));
    EXPECT_NE(nieuw["toast"].get<std::string>().find("aangemaakt"), std::string::npos) << nieuw;

    // The form compares its record with the one it began with. Opening it or changing tabs may not
    // alter that record, or closing would ask about changes nobody made.
    const SJson& sluiten = w[1];
    // An empty footer message means that the form sees no unsaved change.
    EXPECT_EQ(sluiten["meteen"], "");
    EXPECT_EQ(sluiten["dichtMeteen"], true);
    EXPECT_EQ(sluiten["dichtNaTab"], true);
    // One added letter in the name is enough for the question.
    EXPECT_NE(sluiten["vraag"].get<std::string>().find("Wijzigingen weggooien?"), std::string::npos);
    EXPECT_EQ(sluiten["ongewijzigd"], "");
    // The birth date has to survive as null. If the form turned it into empty text on opening, the
    // record would differ from its start and the footer would already report a change.
    EXPECT_TRUE(sluiten["geboorte"].is_null()) << sluiten;
    EXPECT_EQ(sluiten["open"], false);

    // The value "-2" in the list is the choice for reverse charge. It is offered to a business and
    // selected here because the customer was stored with it.
    const SJson& btw = w[2];
    EXPECT_EQ(btw["zakelijk"], true);
    EXPECT_EQ(btw["gekozen"], "-2");
    EXPECT_EQ(btw["prive"], false);
    // Taken from the form's record right after the switch to private and before saving, so the
    // form clears the flag itself. The next line checks what was stored.
    EXPECT_EQ(btw["verlegd"], 0);
    EXPECT_EQ(btw["opgeslagen"], 0);
    EXPECT_EQ(btw["bedrijf"], 0);

    // The address stands in the line for adding one and is never added by hand. Save has to deal
    // with it, also when another tab is in front.
    const SJson& mail = w[3];
    // Save was clicked on the general tab; the form went to the tab with the invalid address,
    // showed the message at that field and stayed open.
    EXPECT_EQ(mail["fout"]["tab"], "email");
    EXPECT_EQ(mail["fout"]["veld"], "Ongeldig e-mailadres: fout@adres");
    EXPECT_EQ(mail["fout"]["open"], true);
    // The added address takes the customer's full name, "Anna de Vries", and both use flags. The
    // first row keeps the contact name it was made with, "Anna".
    EXPECT_EQ(mail["emails"], SJson::parse(R"([["info@zoet.nl","Anna",1,1],["boekhouding@zoet.nl","Anna de Vries",1,1]])"));

    // The customer starts with its own attention text, so that box is ticked on opening. The step
    // unticks it, waits until the preview has the automatic lines, and then ticks the box for the
    // delivery block.
    const SJson& blok = w[4];
    EXPECT_EQ(blok["eerstAan"], true);
    // `rfind(text, 0) == 0` is true only if the text starts with it. The own delivery text
    // therefore begins as a copy of the automatic lines, with the company name first.
    EXPECT_EQ(blok["bezorgTekst"].get<std::string>().rfind("Bakkerij Zoet BV\n", 0), 0u) << blok;
    // Null stands for an automatic block. Empty text would be a different value, so this checks
    // for null itself.
    EXPECT_TRUE(blok["tav"].is_null()) << blok;
    // The ticked block is stored exactly as the field showed it, line breaks included.
    EXPECT_EQ(blok["bezorg"], blok["bezorgTekst"]);

    // The customer starts with a head office "11011" and a warehouse "00100". The step deletes the
    // warehouse at index 1, copies the head office, deletes the copy, asks for another delivery
    // address, tries to untick that one, fills it in and saves. The flags are read from the form's
    // record after each move.
    const SJson& loc = w[5];
    // The warehouse was the delivery address. With it gone, the remaining location takes over that
    // flag and goes from "11011" to "11111".
    EXPECT_EQ(loc["naWeg"], SJson::parse(R"(["11111"])")) << loc;
    // The contact was linked to the warehouse only, so its list of links is now empty.
    EXPECT_EQ(loc["contactNaWeg"], SJson::array());
    // A copy takes no flags along; otherwise two locations would both claim to be, say, the
    // invoice address.
    EXPECT_EQ(loc["naKopie"], SJson::parse(R"(["11111","00000"])"));
    // Asking for another delivery address adds a location and moves just that one flag: "11111"
    // becomes "11011" with "00100" beside it.
    EXPECT_EQ(loc["naAnder"], SJson::parse(R"(["11011","00100"])"));
    EXPECT_EQ(loc["melding"], "Vul hieronder het bezorgadres in. Een naam is niet nodig.");
    // The field is looked up again after the change event, since the form may have drawn it anew;
    // the box is ticked again and the message says why.
    EXPECT_EQ(loc["geweigerd"]["aangevinkt"], true);
    EXPECT_EQ(loc["geweigerd"]["melding"], "Er moet minimaal één bezorgadres zijn.");
    // Read back from the database: the typed address went to the new location and the division of
    // flags survived the save.
    EXPECT_EQ(loc["opgeslagen"], SJson::parse(R"([["Dorpsstraat 1","11011"],["Havenkade 4","00100"]])"));
    // The link to the deleted location didn't return with the save.
    EXPECT_EQ(loc["contact"], SJson::array());

    // The step replaces `api` by a version that rejects only `klant_get` and passes the rest on,
    // so no second user is needed. It puts the real one back before it returns, because the next
    // step uses it.
    const SJson& slot = w[6];
    // This message already tells the user all there is to know, so it is shown without "Openen
    // mislukt: ", which the next failure does get.
    EXPECT_EQ(slot["bezet"], "Klant 5 wordt nu bewerkt door Anna. Probeer het straks opnieuw.");
    EXPECT_EQ(slot["anders"], "Openen mislukt: Klant bestaat niet");
    // A refused open leaves no empty form on the screen.
    EXPECT_EQ(slot["open"], false);

    // Three names contain markup: the company, an attachment and a location. The location's name
    // is put straight into the record, after which changing tabs draws it.
    const SJson& naam = w[7];
    // The header shows the name character for character, tags included.
    EXPECT_EQ(naam["sub"], "<img src=x onerror=\"window.geraakt=1\"> - Anna de Vries");
    // No image element exists in the form, so no name was taken for markup.
    EXPECT_EQ(naam["imgs"], 0);
    // Each name would set its own number, 1, 2 or 3, so a value other than 0 also tells which one
    // it was.
    EXPECT_EQ(naam["geraakt"], 0);
}

// Three steps in one window: files dropped on the form, the quick dialog that leads to an invoice,
// and the quick dialog that has to hand over to the full form. The last step changes which fields
// are required and sets the preferences back to empty at its end.
TEST(KlantFormScherm, BijlagenEnSnelFactureren) {
    VZ_PROGRAMMA_VEREIST("chromium");
    const auto w = vz::toets::stappen_waarden(
        {stap(R"(
await wacht(() => window.vzKlaar);
await api('voorkeuren_opslaan', { waarden: { autofillTav: 1, autofillBezorg: 1 }, verplicht: {} });
await Voorkeuren.laad();
// Three files dropped: one too large, one with a listed name (asked once), two sent.
const id = await maakKlant();
await api('bijlage_toevoegen', { klantId: id, naam: 'offerte.pdf', data: btoa('oud') });
await api('bijlage_toevoegen', { klantId: id, naam: 'offer.pdf', data: btoa('oud') });
await open(id);
await tab('bijlagen');
const echt = api, gestuurd = [];
api = (cmd, args) => { if (cmd === 'bijlage_toevoegen') gestuurd.push(args.naam); return echt(cmd, args); };
const laat = bestanden => { const dt = new DataTransfer(); for (const b of bestanden) dt.items.add(b);
  q('.kf').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true })); };
laat([new File([new Uint8Array(12000000)], 'groot.bin'), new File(['nieuw'], 'offerte.pdf'), new File(['brief'], 'brief.docx')]);
const vraag = (await wacht(() => q('.bevestig-tekst'))).textContent;
q('.bevestig .ja').click();
await wacht(() => /bewaard/.test(q('.bijl-melding').textContent));
const melding = q('.bijl-melding').textContent;
const eerst = gestuurd.splice(0);
// A name differing only in case is sent without a question and replaces the listed one.
laat([new File(['nieuw'], 'Offer.pdf')]);
await wacht(() => /bewaard/.test(q('.bijl-melding').textContent) && gestuurd.length);
await wachtTotRustig();
const vraagDaarna = !!q('.bevestig-tekst');
const lijst = [...document.querySelectorAll('.kf tr[data-bijl] td:nth-child(2)')].map(td => td.textContent);
api = echt;
q('.kf-sluit').click(); await wachtTotRustig();
return { vraag, melding, eerst, tweede: gestuurd, vraagDaarna, lijst };)"),
         stap(R"(
// Quick invoice of a private customer without e-mail: saved and handed to a new invoice.
const nieuw = [], venster = window.Factuur;
window.Factuur = { nieuw: k => nieuw.push(k), isOpen: () => false };
localStorage.removeItem('klantsnel.bedrijf'); localStorage.removeItem('klantsnel.land');
toonTab('klanten');
typ('#findKlanten', 'iets anders'); await wachtTotRustig();
await KlantSnel.open();
await wacht(() => q('.klantsnel [data-v="naam"]'));
q('.klantsnel [data-soort="0"]').click();
const contactVerborgen = q('.klantsnel .ks-contact').hidden;
typ('.klantsnel [data-v="naam"]', ' Zoz Zezudo ');
kies('.klantsnel [data-v="land"]', 'België');
typ('.klantsnel [data-v="plaats"]', 'Gent');
q('.klantsnel .ks-maak').click();
await wacht(() => !KlantSnel.isOpen() && nieuw.length);
const id = nieuw[0].KlantID;
const lijst = { zoek: q('#findKlanten').value, focus: klantGrid.focusedKey === id, rij: nieuw[0] === klantGrid.byKey(id) };
const g = await api('klant_get', { klantId: id });
await api('klant_sluit', { klantId: id });
// Reopened: the last kind and country.
await KlantSnel.open();
await wacht(() => q('.klantsnel [data-v="naam"]'));
const weer = { prive: q('.klantsnel [data-soort="0"]').classList.contains('aan'), land: q('.klantsnel [data-v="land"]').value };
q('.klantsnel .ks-annuleer').click();
const uit = { contactVerborgen, factuur: nieuw[0], klant: { naam: g.klant.VolledigeNaam, bedrijf: g.klant.Bedrijfsnaam, isBedrijf: g.klant.IsBedrijf },
  emails: g.emails.length, locaties: g.locaties.map(l => [l.Plaats, l.Land, vlaggen(l)]), weer, toast: toastTekst(), lijst };
// The real document window takes the next one: a new invoice for that customer, in editing.
window.Factuur = venster;
await KlantSnel.open();
await wacht(() => q('.klantsnel [data-v="naam"]'));
typ('.klantsnel [data-v="naam"]', 'Zaz Echt');
typ('.klantsnel [data-v="plaats"]', 'Gent');
q('.klantsnel .ks-maak').click();
await wacht(() => q('#factDlg [data-n=prijs]'));
const kop = Factuur._staat.data.kop;
uit.echt = { klant: Number(kop.KlantID) === klantGrid.focusedKey, aan: q('#factDlg').textContent.includes('Zaz Echt'), snel: KlantSnel.isOpen() };
q('#factDlg [data-a=annuleer]').click();
await wacht(() => !Factuur.isOpen());
return uit;)"),
         stap(R"(
// A VAT number required in the customer settings hands over to the full form.
await api('voorkeuren_opslaan', { waarden: {}, verplicht: { BtwNummer: true } });
await Voorkeuren.laad();
await KlantSnel.open();
await wacht(() => q('.klantsnel [data-v="naam"]'));
q('.klantsnel [data-soort="1"]').click();
typ('.klantsnel [data-v="naam"]', 'Verplicht BV');
kies('.klantsnel [data-v="land"]', 'Nederland');
q('.klantsnel .ks-maak').click();
await wacht(() => KlantForm.isOpen() && q('.kf-body'));
await wachtTotRustig();
const s = KlantForm._staat();
const uit = { snel: KlantSnel.isOpen(), toast: toastTekst(), naam: s.rec.Bedrijfsnaam, locaties: s.rec._locaties.length, fout: q('.kf-voet .melding').textContent, daarna: typeof s.daarna };
q('.kf-sluit').click(); await wachtTotRustig();
uit.vraag = q('dialog.bevestig').textContent.includes('Wijzigingen weggooien?');
q('dialog.bevestig .ja').click();
await api('voorkeuren_opslaan', { waarden: {}, verplicht: {} });
return uit;)")});
    ASSERT_EQ(w.size(), 3u);

    // The step wraps `api` to note the names passed to `bijlage_toevoegen`. That shows what was
    // really sent, which the list on the screen doesn't tell: a replaced file looks the same
    // there.
    const SJson& b = w[0];
    // Only the dropped file whose name is already listed brings a question; the customer had
    // "offerte.pdf" beforehand.
    EXPECT_EQ(b["vraag"], "offerte.pdf bestaat al bij deze klant. Vervangen?");
    // The large file isn't among the names sent, so the form refuses it by its size before any
    // upload. The other two go in the order they were dropped.
    EXPECT_EQ(b["eerst"], SJson::parse(R"(["offerte.pdf","brief.docx"])"));
    EXPECT_NE(b["melding"].get<std::string>().find("2 bijlagen bewaard."), std::string::npos) << b;
    // The size is counted in millions of bytes: 12,000,000 bytes is shown as 12 MB.
    EXPECT_NE(b["melding"].get<std::string>().find("groot.bin: te groot (12 MB; maximaal 10 MB)"), std::string::npos) << b;
    // The second drop. `splice(0)` emptied the list of names after the first, so only this one is
    // in it.
    EXPECT_EQ(b["tweede"], SJson::parse(R"(["Offer.pdf"])"));
    EXPECT_EQ(b["vraagDaarna"], false);
    // "Offer.pdf" has taken the place of "offer.pdf", so there are three rows and not four. The
    // order ignores case: with capitals first, "Offer.pdf" would stand above "brief.docx".
    EXPECT_EQ(b["lijst"], SJson::parse(R"(["brief.docx","Offer.pdf","offerte.pdf"])")) << b;

    // For the first part the step swaps `window.Factuur` for an object that only notes what it is
    // given. The two remembered choices are removed from `localStorage` beforehand, so what the
    // dialog shows on reopening can only come from this use.
    const SJson& s = w[1];
    // Choosing a private customer hides the contact part straight away.
    EXPECT_EQ(s["contactVerborgen"], true);
    // The typed name had blanks on both sides and is stored without them. For a private customer
    // it goes into the full name and the company name stays empty.
    EXPECT_EQ(s["klant"], SJson::parse(R"({"naam":"Zoz Zezudo","bedrijf":"","isBedrijf":0})"));
    // No e-mail was typed, and no empty row was stored for it.
    EXPECT_EQ(s["emails"], 0);
    // One location from just a town and a country, with all five flags, as in the full form.
    EXPECT_EQ(s["locaties"], SJson::parse(R"([["Gent","België","11111"]])"));
    EXPECT_EQ(s["factuur"]["VolledigeNaam"], "Zoz Zezudo");
    // The reopened dialog starts with the kind and the country chosen last.
    EXPECT_EQ(s["weer"], SJson::parse(R"({"prive":true,"land":"België"})"));
    // The customer list lost its search and focuses the new customer, whose row opens the invoice.
    EXPECT_EQ(s["lijst"], SJson::parse(R"({"zoek":"","focus":true,"rij":true})"));
    EXPECT_NE(s["toast"].get<std::string>().find("aangemaakt"), std::string::npos);
    // The second part runs with the real invoice window back in place. The invoice is for the
    // customer that has the focus in the list, shows its name, and the quick dialog is closed.
    EXPECT_EQ(s["echt"], SJson::parse(R"({"klant":true,"aan":true,"snel":false})")) << s;

    // The quick dialog has no field for the VAT number that is now required, so it can't finish
    // the customer itself.
    const SJson& v = w[2];
    EXPECT_EQ(v["snel"], false);
    // The toast names the required field, so the user knows why another window appeared.
    EXPECT_EQ(v["toast"], "Instellingen → Klanten maakt meer velden verplicht (Btw-nummer is verplicht); vul ze hier aan.") << v;
    // What was typed in the quick dialog goes along to the full form.
    EXPECT_EQ(v["naam"], "Verplicht BV");
    // No address was typed, only a country was chosen, and that alone makes no location.
    EXPECT_EQ(v["locaties"], 0);
    // The full form keeps a function for afterwards in its state, so the work begun in the quick
    // dialog can go on from there.
    EXPECT_EQ(v["daarna"], "function");
    // The customer handed over isn't stored yet, so closing the form counts as throwing away
    // changes and asks first.
    EXPECT_EQ(v["vraag"], true);
}

// Both lookups get fixed answers from handlers in this test, so the outcome doesn't depend on a
// service outside. One window runs three parts, and before closing the form each part makes the
// current record the initial one. Closing then asks nothing and the next part starts with a new
// form.
TEST(KlantFormScherm, RegisterEnPostcode) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Has to stay alive until the steps have run: only its address is passed to them.
    vz::toets::Diensten diensten;
    // Answers by the `action` in the request: a search gives one hit, the branch address fails,
    // and anything else gets a plain ok, so other traffic of the page doesn't disturb the case.
    diensten.dienst = [](const SJson& j, httplib::Response& a) {
        if (j.value("action", "") == "kvk_zoeken") {
            a.set_content(SJson{{"resultaten",
                                 {{{"naam", "Bakker Zezudo BV"}, {"kvknummer", "12345678"}, {"vestigingsnummer", "000012345678"},
                                   {"straat", "Hoofdweg"}, {"huisnummer", "1"}, {"postcode", "1234AB"}, {"plaats", "Ergens"}}}}}
                              .dump(),
                          "application/json");
        } else if (j.value("action", "") == "kvk_vestiging") {
            // The failure under test. The form then has only the search hit to fill the address
            // from, which is why that hit carries a street, number, postcode and town.
            a.status = 500;
        } else {
            a.set_content(R"({"ok":true})", "application/json");
        }
    };
    // The same street and town for every request, whatever postcode is asked. There is no house
    // number in the answer, so that remains for the user to type.
    diensten.pdok = [](const httplib::Request&, httplib::Response& a) {
        a.set_content(R"({"response": {"docs": [{"straatnaam": "Dorpsstraat", "woonplaatsnaam": "Ergens"}]}})", "application/json");
    };
    const auto w = vz::toets::stappen_waarden({stap(R"(
await wacht(() => window.vzKlaar);
// A register hit whose branch address cannot be fetched fills the form from the list.
await KlantForm.open();
await wacht(() => q('.kf-body [data-f="Bedrijfsnaam"]'));
typ('.kf [data-f="Bedrijfsnaam"]', 'Bakker');
const rij = await wacht(() => q('.kvk-lijst .rij'), 5000);
rij.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));
await wacht(() => /kon niet worden opgehaald/.test(toastTekst()), 5000);
await wachtTotRustig();
const r = KlantForm._staat().rec;
const l = r._locaties[0];
const register = { naam: r.Bedrijfsnaam, kvk: r.KvKnummer, locaties: r._locaties.length, adres: [l.Adres, l.Postcode, l.Plaats, vlaggen(l)], toast: toastTekst() };
KlantForm._staat().initial = JSON.stringify(r);
q('.kf-sluit').click(); await wachtTotRustig();
// Postcode 1234ab with the address empty: the street and a space, the town, the shown postcode.
await KlantForm.open();
await wacht(() => q('.kf-body [data-af="Postcode"]'));
typ('.kf [data-af="Postcode"]', '1234ab');
await wacht(() => KlantForm._staat().rec._locaties[0] && KlantForm._staat().rec._locaties[0].Plaats, 5000);
const p = KlantForm._staat().rec._locaties[0];
const postcode = { adres: p.Adres, postcode: p.Postcode, plaats: p.Plaats, veld: q('.kf-body [data-af="Adres"]') === document.activeElement };
KlantForm._staat().initial = JSON.stringify(KlantForm._staat().rec);
q('.kf-sluit').click(); await wachtTotRustig();
// A town the user typed stays; the user went on to the town field while the lookup ran: the
// form is not drawn anew under the typing, and the focus stays in that same field.
await KlantForm.open();
await wacht(() => q('.kf-body [data-af="Postcode"]'));
typ('.kf [data-af="Plaats"]', 'Mijnstad');
typ('.kf [data-af="Postcode"]', '1234ab');
const plaatsVeld = q('.kf-body [data-af="Plaats"]');
plaatsVeld.focus();
await wacht(() => KlantForm._staat().rec._locaties[0].Adres === 'Dorpsstraat ', 5000);
await wachtTotRustig();
const l2 = KlantForm._staat().rec._locaties[0];
const getypt = { adres: l2.Adres, plaats: l2.Plaats, veld: q('.kf-body [data-af="Plaats"]').value,
  zelfde: document.activeElement === plaatsVeld && plaatsVeld.isConnected, adresVeld: q('.kf-body [data-af="Adres"]').value };
KlantForm._staat().initial = JSON.stringify(KlantForm._staat().rec);
q('.kf-sluit').click(); await wachtTotRustig();
return { register, postcode, getypt };)")},
                                              &diensten);
    // One step, so one value, with a part for each of the three cases.
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0]["register"]["naam"], "Bakker Zezudo BV");
    EXPECT_EQ(w[0]["register"]["kvk"], "12345678");
    // The hit fills one location and doesn't leave an empty one beside it.
    EXPECT_EQ(w[0]["register"]["locaties"], 1);
    // Street and number are joined into one line, and the postcode "1234AB" gets its space. As the
    // only location it carries all five flags.
    EXPECT_EQ(w[0]["register"]["adres"], SJson::parse(R"(["Hoofdweg 1","1234 AB","Ergens","11111"])"));
    // Only the start is compared, because the reason behind the colon depends on how the request
    // failed.
    EXPECT_EQ(w[0]["register"]["toast"].get<std::string>().rfind("Het adres kon niet worden opgehaald: ", 0), 0u) << w[0];
    // The street ends in a space and the address field has the focus, so the house number can be
    // typed at once. The postcode typed as "1234ab" is rewritten to "1234 AB".
    EXPECT_EQ(w[0]["postcode"], SJson::parse(R"({"adres":"Dorpsstraat ","postcode":"1234 AB","plaats":"Ergens","veld":true})")) << w[0];
    // The town from the lookup, "Ergens", doesn't replace "Mijnstad". The step keeps the field
    // element itself and checks that it is still in the page and focused; a field drawn anew would
    // hold the same text but be another element, and the cursor would be lost.
    EXPECT_EQ(w[0]["getypt"], SJson::parse(R"({"adres":"Dorpsstraat ","plaats":"Mijnstad","veld":"Mijnstad","zelfde":true,"adresVeld":"Dorpsstraat "})"))
        << "the lookup fills only what is empty, and draws nothing anew under the typing";
}

TEST(KlantFormScherm, NummersHetenNaarHetLandVanDeKlant) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Per country of the invoice address: the register number and, for a private customer,
    // the personal number.
    const auto w = vz::toets::stappen_waarden({stap(R"(
await wacht(() => window.vzKlaar);
const uit = {};
for (const [land, particulier] of [['Nederland', 1], ['België', 1], ['Duitsland', 1], ['Frankrijk', 0]]) {
  const id = await maakKlant({ IsBedrijf: particulier ? 0 : 1, _locaties: [{ LocatieID: -1, _key: 'a', LocatieNaam: '', Adres: 'Straat 1',
    Postcode: '1000', Plaats: 'Stad', Land: land, IsHoofdLocatie: 1, IsFactuurAdres: 1, IsBezorgAdres: 0, IsOfferteAdres: 1, IsOrderAdres: 1 }] });
  await open(id);
  await tab('gegevens');
  await wacht(() => q('.kf-body [data-f="KvKnummer"]'));
  const label = v => { const e = q('.kf-body [data-f="' + v + '"]'); return e ? e.closest('.fld').querySelector('label').textContent : null; };
  uit[land] = [label('KvKnummer'), label('BurgerServiceNummer')];
  q('.kf-sluit').click();
  await wacht(() => !KlantForm.isOpen());
}
return uit;)")});
    // The one step returns an object with the two labels per country. `label` answers null when
    // the field isn't on the tab.
    ASSERT_EQ(w.size(), 1u);
    // The country comes from the invoice address, as each customer has only that one location.
    // France is made as a business, which has no field for a personal number, hence the null in
    // second place.
    EXPECT_EQ(w[0], SJson::parse(R"({"Nederland": ["KvK-nummer", "Burgerservicenummer"],
        "België": ["Ondernemingsnummer", "Rijksregisternummer"], "Duitsland": ["Handelsregister", "Steuer-ID"],
        "Frankrijk": ["KvK / handelsregister", null]})")) << w[0];
}

// Attachments chosen in the program's own open dialog: two at once (one too large, refused by
// the form's own check unread), a file gone before it was read, a cancel; the form holds a
// change meanwhile and no key of the choice reaches it, so it asks nothing. In English the
// dialog speaks English.
TEST(KlantFormScherm, BijlagenUitHetEigenDialoog) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // One folder for both runs of the program below. The customer, the language and the remembered
    // number are stored by the first run and read by the second.
    vz::toets::Schermmap map;
    const auto m = map.pad;
    std::ofstream(m / "offerte.pdf") << "%PDF-1.4 offerte";
    std::ofstream(m / "brief.docx") << "brief";
    {
        // The inner block closes the file before the program is started, so its full size is on
        // disk by then.
        std::ofstream groot(m / "groot.bin");
        groot.seekp(12'000'000);  // larger than the form takes, without writing 12 MB
        groot.put('x');
    }
    // The answers of the file dialog in the order it is called: two files separated by a line
    // break, a path that was never created, "-" for a cancel, and one file. The first run uses up
    // three of them and the second run the last.
    const auto bin = vz::toets::kiesdialoog(m, {(m / "offerte.pdf").string() + "\n" + (m / "groot.bin").string(),
                                                (m / "weg.pdf").string(), "-", (m / "brief.docx").string()});
    vz::toets::Diensten stil;
    auto omgeving = stil.omgeving();
    // The folder with the test's own dialog program comes first in PATH, so the program finds that
    // one before any installed one.
    omgeving.insert(omgeving.end(), {"DISPLAY=:99", "PATH=" + bin.string() + ":" + std::getenv("PATH")});
    // If this variable holds a folder, the screenshots are written there to be looked at;
    // otherwise they go into the test's own folder.
    const char* a = std::getenv("VZ_KLANT_SCHERMAFDRUK");
    const auto afdruk = [&](const std::string& naam) { return (((a && *a) ? std::filesystem::path(a) : m) / naam).string(); };
    // Shared by three of the steps: the attachment names as the table shows them, and the message
    // beside it.
    const std::string lijst = "const lijst = () => [...document.querySelectorAll('.kf tr[data-bijl] td:nth-child(2)')].map(td => td.textContent);\n"
                              "const melding = () => q('.bijl-melding').textContent;\n";
    auto nl = vz::toets::stappen_draaien(m, {
        stap(lijst + R"(
await wacht(() => window.vzKlaar);
localStorage.setItem('taal', 'nl');
// Without a contact at a location: this file is opened again at the next start.
const id = await maakKlant({ _contacten: [] });
localStorage.setItem('kiesklant', id);
await open(id);
typ('.kf-body [data-f="Bedrijfsnaam"]', 'Bakkerij Zoet en Zuur BV');
await tab('bijlagen');
window.toetsen = [];
for (const soort of ['keydown', 'keyup', 'keypress']) addEventListener(soort, e => toetsen.push(e.key), true);
q('[data-actie=bijlKiezen]').click();
await wacht(() => /bewaard/.test(melding()));
await wachtTotRustig();
return { lijst: lijst(), melding: melding(), toetsen, vraag: !!q('dialog.bevestig'), open: KlantForm.isOpen() };)"),
        "@schermafdruk " + afdruk("klant-bijlagen-nl.png") + " 1200x800",
        stap(lijst + R"(
q('[data-actie=bijlKiezen]').click();
await wacht(() => /weg\.pdf/.test(melding()));
const weg = melding();
q('[data-actie=bijlKiezen]').click();
await wachtTotRustig();
const uit = { weg, na: melding(), lijst: lijst(), vraag: !!q('dialog.bevestig') };
// The change was there all along: closing asks about it now.
q('.kf-sluit').click(); await wachtTotRustig();
uit.sluitvraag = q('dialog.bevestig').textContent.includes('Wijzigingen weggooien?');
q('dialog.bevestig .ja').click(); await wacht(() => !KlantForm.isOpen());
return uit;)"),
        "localStorage.setItem('taal', 'en'); return 1;",
    }, omgeving);
    // Checked before the values: a run that broke off may have fewer of them, and its output
    // explains why.
    ASSERT_EQ(nl.run.code, 0) << nl.run.fout << nl.run.uit;
    // Every step gives a value, screenshots and the language setting too. The second script is
    // therefore number 2 and not 1.
    ASSERT_EQ(nl.waarden.size(), 4u) << nl.run.uit;
    const SJson& b = nl.waarden[0];
    EXPECT_EQ(b["lijst"], SJson::parse(R"(["offerte.pdf"])")) << b;
    // One choice with two outcomes: the good file is saved although the other is refused, and the
    // message reports both.
    EXPECT_EQ(b["melding"], "1 bijlage bewaard.\ngroot.bin: te groot (12 MB; maximaal 10 MB)") << b;
    // The listeners sit on the window in the capture phase, before any field gets the event. An
    // empty list means that no key pressed in the dialog arrived in the page.
    EXPECT_EQ(b["toetsen"], SJson::array());
    // The company name was changed before the files were chosen. Adding attachments must leave
    // that change alone and not ask about it.
    EXPECT_EQ(b["vraag"], false) << "no discard question";
    EXPECT_EQ(b["open"], true);
    const SJson& c = nl.waarden[2];
    // The message gives the full path of the file and then the reason it couldn't be read.
    EXPECT_NE(c["weg"].get<std::string>().find((m / "weg.pdf").string() + ": "), std::string::npos) << c;
    // The message of the failed file is still there, so the cancel neither cleared it nor added
    // one of its own.
    EXPECT_EQ(c["na"], c["weg"]) << "a cancel changes nothing";
    EXPECT_EQ(c["lijst"], SJson::parse(R"(["offerte.pdf"])"));
    EXPECT_EQ(c["vraag"], false);
    // Shows that the change was unsaved throughout; without this the absence of a question above
    // would prove little.
    EXPECT_EQ(c["sluitvraag"], true);

    // A new start of the program on the same folder. The language was set to English in the last
    // step of the first run, so this start picks it up, along with the customer's number.
    auto en = vz::toets::stappen_draaien(m, {
        stap(lijst + R"(
await wacht(() => window.vzKlaar);
const id = Number(localStorage.getItem('kiesklant'));
// The form opens on the tab it was left on.
await KlantForm.open(id);
await wacht(() => q('.kf-tabs [data-k="bijlagen"]'));
await tab('bijlagen');
q('[data-actie=bijlKiezen]').click();
await wacht(() => lijst().length === 2);
await wachtTotRustig();
return { lijst: lijst(), melding: melding() };)"),
        "@schermafdruk " + afdruk("klant-bijlagen-en.png") + " 1200x800",
    }, omgeving);
    ASSERT_EQ(en.run.code, 0) << en.run.fout << en.run.uit;
    ASSERT_EQ(en.waarden.size(), 2u) << en.run.uit;
    // The attachment from the first run is still there beside the new one, and the message is in
    // the page's language.
    EXPECT_EQ(en.waarden[0], SJson::parse(R"({"lijst":["brief.docx","offerte.pdf"],"melding":"1 attachment saved."})"));

    // Four dialogs for several files, each with its title and "All files" in the page's language.
    const auto dialogen = vz::toets::kiesdialoog_aanroepen(m);
    // Three dialogs from the first run, the cancelled one included, and one from the second.
    ASSERT_EQ(dialogen.size(), 4u);
    for (std::size_t i = 0; i < dialogen.size(); ++i) {
        const auto& d = dialogen[i];
        // Only the last call came from the run in English.
        const bool engels = i == 3;
        // Looks for the whole argument, so a title with anything added to it would not match.
        EXPECT_NE(std::find(d.begin(), d.end(), engels ? "--title=Choose attachments" : "--title=Bijlagen kiezen"), d.end()) << i;
        EXPECT_NE(std::find(d.begin(), d.end(), engels ? "--file-filter=All files | *" : "--file-filter=Alle bestanden | *"), d.end()) << i;
        EXPECT_NE(std::find(d.begin(), d.end(), "--multiple"), d.end()) << i;
    }
}

// The customer form keeps its size and its fields their places whatever question stands under
// it: a customer opened, a click into its phone field and a number typed with the keys, then the
// window's close (as the back end asks it) brings the shell's question with "Verder bewerken"
// focused; Enter keeps the form with the number. Every field of the form (in sight where it
// stands), the form's middle and its footer's buttons are where they stood before the question,
// under it and after it, at 1280 and 1600 px, and also when the footer then shows a refusal long
// enough to take two lines.
TEST(KlantFormScherm, BlijftStaanOnderDeSluitvraag) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // An optional folder to keep the screenshots in. If it is unset or empty they go into the
    // folder of the test.
    const char* a = std::getenv("VZ_KLANT_SCHERMAFDRUK");
    // Where each shown field and button of the form stands, and the height of its middle.
    const std::string PLEKKEN = R"(
const plekken = () => {
  const rond = r => [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)];
  const velden = [...document.querySelectorAll('.kf input, .kf select, .kf textarea, .kf-voet button')]
    .filter(v => v.getClientRects().length).map(v => (v.dataset.f || v.dataset.af || v.className || v.tagName) + ' ' + rond(v.getBoundingClientRect()).join(','));
  // The last field of the general tab is there to be clicked, not cut off under the footer
  // (under a question nothing of the form takes a click).
  const laatste = q('.kf [data-f="Website"]'), m = laatste.getBoundingClientRect();
  const zicht = document.elementsFromPoint(m.left + m.width / 2, m.top + m.height / 2).includes(laatste);
  return { velden, zicht, midden: Math.round(q('.kf-midden').getBoundingClientRect().height), kf: rond(q('.kf').getBoundingClientRect()).join(',') };
};
)";
    // `maat` is used as the screenshot size and in the file names; the two numbers set the size of
    // the page and are checked against it. Each size gets its own folder, so the second one begins
    // without the customer of the first.
    for (const auto& [maat, breedte, hoogte] : {std::tuple{"1280x800", 1280, 800}, std::tuple{"1600x900", 1600, 900}}) {
        SCOPED_TRACE(maat);
        vz::toets::Schermmap map;
        vz::toets::Diensten stil;
        const auto afdruk = [&](const std::string& naam) {
            return (((a && *a) ? std::filesystem::path(a) : map.pad) / (std::string(maat) + "-" + naam)).string();
        };
        // The steps up to the question. The size comes first, because every position depends on
        // it. The click must precede the text, which goes to whatever has the focus.
        // `window.close` is replaced by a counter, so the test can see whether the question led to
        // closing without losing the page.
        const std::vector<std::string> stappen{
            "@devtools Emulation.setDeviceMetricsOverride " +
                SJson{{"width", breedte}, {"height", hoogte}, {"deviceScaleFactor", 1}, {"mobile", false}}.dump(),
            stap(PLEKKEN + R"(
await wacht(() => window.vzKlaar);
window.__dicht = 0;
window.close = () => { window.__dicht++; };
const id = await maakKlant();
await open(id);
await wachtTotRustig();
const voor = Object.assign(plekken(), { breed: innerWidth });
// Into the phone field as the user goes there: a real click.
await muisKlik(q('.kf [data-f="Telefoon_WERK"]'));
await wachtTotRustig();
voor.focus = document.activeElement.dataset.f;
return voor;)"),
            R"(@devtools Input.insertText {"text": "030 123 45 67"})",
            stap(PLEKKEN + R"(
await wachtTotRustig();
_vensterSluitvraag();
const houden = await wacht(() => q('dialog.bevestig .nee'));
await wachtTotRustig();
return Object.assign(plekken(), { vraag: q('dialog.bevestig').textContent, gefocust: document.activeElement === houden });)"),
            "@schermafdruk " + afdruk("klant-sluitvraag.png") + " " + maat,
        };
        // The key press is added separately because it may take several steps. The results after
        // it are therefore counted from the end.
        std::vector<std::string> alle = stappen;
        // 13 is the key code of Enter. It goes to the focused button of the question, not to a
        // field of the form.
        for (auto& t : vz::toets::toets_stappen("Enter", 13)) alle.push_back(t);
        // Measures twice: after the question has gone, and again with a long message put straight
        // into the footer. The second set is stored within the first as `melding`.
        alle.push_back(stap(PLEKKEN + R"(
await wacht(() => !q('dialog.bevestig'));
await wachtTotRustig();
const na = Object.assign(plekken(), { open: KlantForm.isOpen(), telefoon: q('.kf [data-f="Telefoon_WERK"]').value, dicht: window.__dicht });
// A refusal of two lines in the footer, as a failed save shows it.
q('.kf-voet .melding').textContent = 'Opslaan mislukt: ' + 'de hoofdcomputer antwoordde niet op tijd, probeer het over een minuut opnieuw. '.repeat(3);
await wachtTotRustig();
na.melding = plekken();
return na;)"));
        alle.push_back("@schermafdruk " + afdruk("klant-na-de-vraag.png") + " " + maat);
        auto r = vz::toets::stappen_draaien(map.pad, alle, stil.omgeving());
        ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
        // Every step gives a value, so the fixed positions below are right only when the counts
        // agree.
        ASSERT_EQ(r.waarden.size(), alle.size()) << r.run.uit;
        // Position 0 is the page size, 1 the opened form, 2 the typed text and 3 the form under
        // the question.
        const SJson& voor = r.waarden[1];
        const SJson& onder = r.waarden[3];
        // The last step is a screenshot, so the last script stands just before it.
        const SJson& na = r.waarden[r.waarden.size() - 2];
        // Makes sure the page really has the width asked for; otherwise both sizes might test the
        // same layout.
        EXPECT_EQ(voor["breed"], breedte);
        EXPECT_EQ(voor["focus"], "Telefoon_WERK");
        // Keeps the comparisons below from passing on lists that are both empty or nearly so.
        EXPECT_GT(voor["velden"].size(), 10u) << voor;
        EXPECT_NE(onder["vraag"].get<std::string>().find("De wijzigingen in “Klant "), std::string::npos) << onder["vraag"];
        // The focused element is the button that keeps the form, which is why Enter ends the
        // question without closing.
        EXPECT_EQ(onder["gefocust"], true);
        EXPECT_EQ(na["open"], true);
        EXPECT_EQ(na["telefoon"], "030 123 45 67");
        // The replaced `window.close` was never called.
        EXPECT_EQ(na["dicht"], 0) << "Enter kept the window";
        EXPECT_EQ(voor["zicht"], true);
        EXPECT_EQ(na["zicht"], true);
        // Each entry of `velden` holds a name with left, top, width and height in whole pixels.
        // Comparing the lists finds a moved or resized field, and also one that appeared or went.
        // Under the question the buttons of the footer are included.
        for (const SJson* s : {&onder, &na}) {
            EXPECT_EQ((*s)["kf"], voor["kf"]);
            EXPECT_EQ((*s)["midden"], voor["midden"]);
            EXPECT_EQ((*s)["velden"], voor["velden"]);
        }
        // A longer message in the footer takes its room from the middle's lower edge, a line or
        // two, and moves no field above it.
        const SJson& m = na["melding"];
        EXPECT_EQ(m["kf"], voor["kf"]);
        // The last field of the tab can still be reached with the longer footer, so the room isn't
        // taken by covering it.
        EXPECT_EQ(m["zicht"], true);
        // The middle may shrink, but by less than 50 pixels.
        EXPECT_GT(m["midden"].get<int>(), voor["midden"].get<int>() - 50) << m;
        std::vector<std::string> boven, bovenVoor;
        // Entries that start with "btn" are buttons, listed by their class because they have no
        // field name. They are left out here, since the footer grows with the message and its
        // buttons may move along; the fields above must stay exactly where they were.
        for (const auto& v : m["velden"]) if (v.get<std::string>().rfind("btn", 0) != 0) boven.push_back(v);
        for (const auto& v : voor["velden"]) if (v.get<std::string>().rfind("btn", 0) != 0) bovenVoor.push_back(v);
        EXPECT_EQ(boven, bovenVoor);
    }
}
