// The services the document editor and the customer window take from the preferences: the
// editor's copy, the VAT text per workstation, the mandatory customer fields and fixing the
// automatic address block, run in the page of the real program.
#include <gtest/gtest.h>

#include "gereedschap.h"
#include "schermstappen.h"

using vz::toets::SJson;

// The whole script is one step: it collects its findings in uit and returns them as one value,
// which the assertions then take apart. The order inside counts: the defaults are read before
// anything is stored, and the mandatory fields and address block rely on the preferences saved
// near the top.
TEST(VoorkeurDiensten, EditorBtwVerplichtEnVastzetten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::toets::Schermmap tmp;
    vz::toets::Diensten diensten;
    auto r = vz::toets::stappen_draaien(tmp.pad, {R"(
await wacht(() => window.vzKlaar);
const uit = { standaard: Voorkeuren.editor() };
await api('voorkeuren_opslaan', { waarden: { altijdExcl: 1, decimalen: 2, autofillTav: 0, autofillBezorg: 1 },
  verplicht: { Afdeling: true, BurgerServiceNummer: true, Email: true, Plaats: true } });
await Voorkeuren.laad();
const e = Voorkeuren.editor();
uit.editor = { altijdExcl: e.altijdExcl, decimalen: e.decimalen, autofillTav: e.autofillTav, autofillBezorg: e.autofillBezorg };
// The VAT text as the workstation wants it; a code without a name keeps the standard text.
uit.btw = {};
for (const w of ['tarief', 'code', 'beide']) {
  localStorage.setItem('voorkeurenWerkplek', JSON.stringify({ btwWeergave: w }));
  uit.btw[w] = [Voorkeuren.btwTekst(1, '21%', '21% btw'), Voorkeuren.btwTekst(14, '9%', '9% btw'), Voorkeuren.btwTekst(8, '0%', 'ICL')];
}
localStorage.setItem('voorkeurenWerkplek', '{kapot');
uit.kapot = Voorkeuren.werkplek();
localStorage.removeItem('voorkeurenWerkplek');
// Mandatory fields: the department only for a business, the citizen number only for a person.
const zaak = [], persoon = [], compleet = [];
Voorkeuren.klantVerplicht({ klant: { IsBedrijf: 1, _emails: [{ Email: ' ' }], _locaties: [{ IsFactuurAdres: 1, LocatieNaam: '', Plaats: '' }] } }, zaak);
Voorkeuren.klantVerplicht({ klant: { IsBedrijf: 0, BurgerServiceNummer: '', _emails: [], _locaties: [{ IsFactuurAdres: 0, Plaats: 'Ergens' }] } }, persoon);
Voorkeuren.klantVerplicht({ klant: { IsBedrijf: 1, _emails: [{ Email: 'a@b.nl' }], _locaties: [{ IsFactuurAdres: 1, LocatieNaam: 'Inkoop', Plaats: 'Ergens' }] } }, compleet);
uit.verplicht = { zaak, persoon, compleet };
// The attention block is automatic while its switch is off: it is fixed as the customer's own.
const klant = { IsBedrijf: 1, Bedrijfsnaam: 'Acme BV', _emails: [], _locaties: [{ LocatieID: -1, IsFactuurAdres: 1, IsBezorgAdres: 1, Adres: 'Hoofdweg 1', Postcode: '1234 AB', Plaats: 'Ergens', Land: 'Nederland' }] };
await Voorkeuren.klantVastzetten({ klant });
uit.vast = { tav: klant.AdresblokTAV, bezorg: klant.AdresblokBezorg === undefined };
const eigen = { IsBedrijf: 1, Bedrijfsnaam: 'Acme BV', AdresblokTAV: 'Eigen blok', _locaties: [] };
await Voorkeuren.klantVastzetten({ klant: eigen });
uit.eigen = eigen.AdresblokTAV;
uit.vandaag = Voorkeuren.vandaag() === new Date().toLocaleDateString('sv-SE');
return uit;)"},
                                        diensten.omgeving());
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    // Fatal, because the next line indexes the first value.
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& a = r.waarden[0];
    EXPECT_EQ(a["standaard"]["decimalen"], 4);
    EXPECT_EQ(a["standaard"]["negatieveVoorraad"], true);
    // Stored as 1 and 0, the switches come back as true and false, while decimalen stays a number.
    EXPECT_EQ(a["editor"], (SJson{{"altijdExcl", true}, {"decimalen", 2}, {"autofillTav", false}, {"autofillBezorg", true}}));
    // The three entries are codes 1, 14 and 8. In this mode the text passed as third argument is
    // used unchanged.
    EXPECT_EQ(a["btw"]["tarief"], SJson::array({"21% btw", "9% btw", "ICL"}));
    EXPECT_EQ(a["btw"]["code"], SJson::array({"hoog", "laag", "ICL"}));
    // The rate comes from the second argument, so code 1 gives "21% · hoog" and not "21% btw ·
    // hoog".
    EXPECT_EQ(a["btw"]["beide"], SJson::array({"21% · hoog", "9% · laag", "ICL"}));
    // Unreadable JSON in localStorage yields the complete set of workstation defaults instead of
    // an exception.
    EXPECT_EQ(a["kapot"], (SJson{{"leverdatumVandaag", false}, {"sprong", "productCode"}, {"regelBijLeeg", true}, {"btwWeergave", "tarief"}}));
    // An address of one blank counts as no e-mail, and the department is looked up in LocatieNaam
    // of the invoice location, which is empty here.
    EXPECT_EQ(a["verplicht"]["zaak"],
              SJson::array({"Afdeling is verplicht", "Minstens één e-mailadres is verplicht", "Plaats is verplicht"}));
    // This customer does have a location with a town, but IsFactuurAdres is 0 there, so Plaats is
    // still reported.
    EXPECT_EQ(a["verplicht"]["persoon"],
              SJson::array({"Burgerservicenummer is verplicht", "Minstens één e-mailadres is verplicht", "Plaats is verplicht"}));
    EXPECT_EQ(a["verplicht"]["compleet"], SJson::array());
    // Checked first because get<std::string>() throws on any other kind of value.
    ASSERT_TRUE(a["vast"]["tav"].is_string()) << a;
    EXPECT_NE(a["vast"]["tav"].get<std::string>().find("Acme BV"), std::string::npos) << a;
    // autofillBezorg was saved as 1, so the delivery block is left undefined and stays automatic;
    // only the attention block is fixed.
    EXPECT_EQ(a["vast"]["bezorg"], true);
    // A block the customer already has is kept, even with autofillTav off.
    EXPECT_EQ(a["eigen"], "Eigen blok");
    // The sv-SE locale writes a date as yyyy-mm-dd in local time, so this pins the local day and
    // not the UTC one.
    EXPECT_EQ(a["vandaag"], true);
}
