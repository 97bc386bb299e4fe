/*
 * Builds the customers workbook from five queries, run one after the other. E-mail addresses and
 * location addresses are first gathered in maps keyed by customer number, so that the customers
 * query can then fill its rows by lookup. Locations and contact persons follow as sheets of their
 * own. Cells are matched to titles by position alone, so a column table, its SELECT list and the
 * code that fills the row have to change together. The first query that fails ends the export with
 * its message, and no partial workbook is returned.
 */
#include "uitwisselexport/klantexport.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/db.h"
#include "kern/rijk.h"
#include "kern/taal.h"
#include "uitwisselexport/exporthulp.h"

namespace vz {

namespace {

// The order here is the order in which export_klanten pushes its 32 cells; blad_maken does not
// compare the two. klantkolom_kop hands out the titles by index as well, so a column inserted in
// the middle shifts the numbers its callers use.
constexpr std::array<ExportKolom, 32> KLANT_KOLOMMEN{{
    {{"Klantnummer", "Customer number", "Kundennummer"}, "getal", 10},
    {{"Bedrijf of particulier", "Company or private", "Firma oder Privat"}, "tekst", 12},
    {{"Bedrijfsnaam", "Company name", "Firmenname"}, "tekst", 30},
    {{"Naam", "Name", "Name"}, "tekst", 24},
    {{"E-mail", "Email", "E-Mail"}, "tekst", 30},
    {{"Telefoon", "Phone", "Telefon"}, "tekst", 14},
    {{"Mobiel", "Mobile", "Mobil"}, "tekst", 14},
    {{"Telefoon thuis", "Home phone", "Telefon privat"}, "tekst", 14},
    {{"Website", "Website", "Webseite"}, "tekst", 20},
    {{"Afdeling / locatienaam", "Department / location name", "Abteilung / Standortname"}, "tekst", 18},
    {{"Adres", "Address", "Adresse"}, "tekst", 28},
    {{"Adresregel 2", "Address line 2", "Adresszusatz"}, "tekst", 16},
    {{"Postcode", "Postal code", "PLZ"}, "tekst", 9},
    {{"Plaats", "City", "Ort"}, "tekst", 18},
    {{"Land", "Country", "Land"}, "tekst", 12},
    {{"Bezorgadres", "Delivery address", "Lieferadresse"}, "tekst", 24},
    {{"Bezorgadres regel 2", "Delivery address line 2", "Lieferadresse Zusatz"}, "tekst", 14},
    {{"Bezorgpostcode", "Delivery postal code", "Liefer-PLZ"}, "tekst", 9},
    {{"Bezorgplaats", "Delivery city", "Lieferort"}, "tekst", 16},
    {{"Bezorgland", "Delivery country", "Lieferland"}, "tekst", 12},
    {{"Btw-nummer", "VAT number", "USt-IdNr."}, "tekst", 16},
    {{"KvK-nummer", "Chamber of Commerce no.", "Handelsregisternr."}, "tekst", 12},
    {{"IBAN", "IBAN", "IBAN"}, "tekst", 22},
    {{"Ten name van", "Account holder", "Kontoinhaber"}, "tekst", 20},
    {{"Betalingstermijn (dagen)", "Payment term (days)", "Zahlungsziel (Tage)"}, "getal", 10},
    {{"Standaard btw %", "Default VAT %", "Standard-MwSt. %"}, "getal", 10},
    {{"Btw verlegd", "VAT reverse charge", "Steuerschuldumkehr"}, "tekst", 8},
    {{"Standaardkorting %", "Default discount %", "Standardrabatt %"}, "getal", 10},
    {{"Valuta", "Currency", "Währung"}, "tekst", 7},
    {{"Geboortedatum", "Date of birth", "Geburtsdatum"}, "datum", 12},
    {{"Burgerservicenummer", "Citizen service number", "Bürgerservicenummer"}, "tekst", 12},
    {{"Notities", "Notes", "Notizen"}, "tekst", 40},
}};

// The first nine columns are plain values and the last five are flags; locatierij_maken splits the
// row at that same point.
constexpr std::array<ExportKolom, 14> LOCATIE_KOLOMMEN{{
    {{"Klantnummer", "Customer number", "Kundennummer"}, "getal", 10},
    {{"Klant", "Customer", "Kunde"}, "tekst", 30},
    {{"Locatienaam", "Location name", "Standortname"}, "tekst", 20},
    {{"Adres", "Address", "Adresse"}, "tekst", 28},
    {{"Adresregel 2", "Address line 2", "Adresszusatz"}, "tekst", 16},
    {{"Postcode", "Postal code", "PLZ"}, "tekst", 9},
    {{"Plaats", "City", "Ort"}, "tekst", 18},
    {{"Land", "Country", "Land"}, "tekst", 12},
    {{"E-mail", "Email", "E-Mail"}, "tekst", 26},
    {{"Hoofdlocatie", "Main location", "Hauptstandort"}, "tekst", 8},
    {{"Factuuradres", "Invoice address", "Rechnungsadresse"}, "tekst", 8},
    {{"Bezorgadres", "Delivery address", "Lieferadresse"}, "tekst", 8},
    {{"Offerteadres", "Quote address", "Angebotsadresse"}, "tekst", 8},
    {{"Orderadres", "Order address", "Auftragsadresse"}, "tekst", 8},
}};

// Same order as the SELECT list of CONTACTEN_SQL, whose rows go into the sheet unchanged.
constexpr std::array<ExportKolom, 8> CONTACT_KOLOMMEN{{
    {{"Klantnummer", "Customer number", "Kundennummer"}, "getal", 10},
    {{"Klant", "Customer", "Kunde"}, "tekst", 30},
    {{"Contactpersoon: naam", "Contact person: name", "Kontaktperson: Name"}, "tekst", 24},
    {{"Contactpersoon: functie", "Contact person: position", "Kontaktperson: Funktion"}, "tekst", 18},
    {{"Contactpersoon: e-mail", "Contact person: email", "Kontaktperson: E-Mail"}, "tekst", 26},
    {{"Contactpersoon: telefoon", "Contact person: phone", "Kontaktperson: Telefon"}, "tekst", 14},
    {{"Telefoon 2", "Phone 2", "Telefon 2"}, "tekst", 14},
    {{"Locaties", "Locations", "Standorte"}, "tekst", 24},
}};

// The second sort key fixes the order in which the addresses of one customer are joined in a
// single cell.
constexpr std::string_view EMAIL_SQL = "SELECT KlantID, Email FROM klantemail ORDER BY KlantID, UniquePK";

// Invoice-address locations first, so a customer's first row is its address location.
constexpr std::string_view ADRES_SQL =
    "SELECT l.KlantID, l.LocatieNaam, l.Adres, l.AdresRegel2, l.Postcode, l.Plaats, IFNULL(la.Landnaam, ''), "
    "l.IsFactuurAdres, l.IsBezorgAdres "
    "FROM klantlocaties l LEFT JOIN landen la ON la.ID = l.LandID ORDER BY l.KlantID, l.IsFactuurAdres DESC, l.LocatieID";

// The column positions are read by number in export_klanten: 1 and 14 are flags, 19 holds the
// notes, and the others are copied as they are.
constexpr std::string_view KLANTEN_SQL =
    "SELECT KlantID, IsBedrijf, Bedrijfsnaam, VolledigeNaam, Telefoon_WERK, Telefoon_MOBIEL, Telefoon_THUIS, Website, "
    "BtwNummer, KvKnummer, BankRekeningNr, BankTenNameVan, BetalingsTermijn, DefaultBtwPercentage, IsBtwVerlegd, "
    "StandaardKorting, Valuta, GeboorteDatum, BurgerServiceNummer, Notities FROM klanten WHERE KlantID > 0 ORDER BY KlantID";

// The inner join leaves out a location whose customer does not exist, while the left join keeps
// one without a known country and gives it an empty country name.
constexpr std::string_view LOCATIES_SQL =
    "SELECT l.KlantID, k.Naam, l.LocatieNaam, l.Adres, l.AdresRegel2, l.Postcode, l.Plaats, IFNULL(la.Landnaam, ''), "
    "l.Email, l.IsHoofdLocatie, l.IsFactuurAdres, l.IsBezorgAdres, l.IsOfferteAdres, l.IsOrderAdres "
    "FROM klantlocaties l JOIN klanten k ON k.KlantID = l.KlantID LEFT JOIN landen la ON la.ID = l.LandID "
    "ORDER BY l.KlantID, l.LocatieID";

// The subquery joins the linked locations of a contact with "; " and uses the city where the
// location name is empty. A contact without linked locations gets NULL, thus an empty cell, and
// still has its row.
constexpr std::string_view CONTACTEN_SQL =
    "SELECT c.KlantID, k.Naam, c.ContactNaam, c.FunctieOmschrijving, c.ContactEmail, c.ContactTelefoon, "
    "c.ContactTelefoonExtra, (SELECT group_concat(CASE WHEN l.LocatieNaam = '' THEN l.Plaats ELSE l.LocatieNaam END, '; ') "
    "FROM klantlocatiecontacten x JOIN klantlocaties l ON l.LocatieID = x.LocatieID WHERE x.ContactID = c.ContactID) "
    "FROM klantcontacten c JOIN klanten k ON k.KlantID = c.KlantID ORDER BY c.KlantID, c.ContactID";

// Reads a flag column: null and text count as not set.
bool waar(const Json& w) { return w.is_number() && w.get<double>() != 0.0; }

// The customer number of a row; rows whose KlantID is not a whole number share no key.
std::optional<std::int64_t> nummer(const Json& w) {
    if (w.is_number_integer()) return w.get<std::int64_t>();
    return std::nullopt;
}

// Name, address, line 2, postal code, city, country name.
using Locatie = std::array<Json, 6>;

}  // namespace

// The sheet has three more columns after index 28; for those this gives an empty text, just as for
// an index past the end.
std::string_view klantkolom_kop(std::size_t i) { return i <= 28 ? tekst(KLANT_KOLOMMEN[i].titel) : std::string_view(); }

// A row that is too short is filled up with null, which becomes the word for no in the flag
// columns; values past the fourteenth are ignored. The result therefore has 14 cells whatever
// comes in.
Json::array_t locatierij_maken(const Json::array_t& rij) {
    Json::array_t cellen;
    cellen.reserve(14);
    for (std::size_t c = 0; c < 14; ++c) {
        const Json w = c < rij.size() ? rij[c] : Json();
        if (c < 9)
            cellen.push_back(w);
        else
            cellen.emplace_back(ja_nee_tekst(w));
    }
    return cellen;
}

// The two maps must be complete before the customers query starts, because its rows look up their
// e-mail and addresses while they are being built. Customers without an entry in a map keep their
// row, with empty cells in those places.
Uitkomst<Json> export_klanten(Db& db) {
    std::unordered_map<std::int64_t, std::vector<std::string>> emails;
    auto e = rijen_doorlopen(db, EMAIL_SQL, {}, [&](const Stmt& s) {
        // A null address is stored as an empty text and keeps its place in the list.
        if (auto n = nummer(sqlwaarde_json(s, 0))) emails[*n].push_back(waarde_tekst(sqlwaarde_json(s, 1)));
    });
    if (!e) return fout(e.error());

    std::unordered_map<std::int64_t, Locatie> adressen, bezorg;
    auto a = rijen_doorlopen(db, ADRES_SQL, {}, [&](const Stmt& s) {
        auto n = nummer(sqlwaarde_json(s, 0));
        if (!n) return;
        // Reads the row the statement stands on, so it has to be called within this callback.
        // Column 0 is the customer number, hence the shift by one.
        auto lees = [&] {
            Locatie l;
            for (int c = 0; c < 6; ++c) l[static_cast<std::size_t>(c)] = sqlwaarde_json(s, c + 1);
            return l;
        };
        // The first row of a customer becomes its address, even if no location is marked as
        // invoice address. A later row becomes the delivery address if it is marked for delivery
        // and not for invoices, and the first such row wins. Example: with location 1 unmarked, 2
        // for invoices and 3 for delivery, the rows come as 2, 1, 3; the address is 2 and the
        // delivery address 3. A customer whose sole location has both marks gets empty delivery
        // cells.
        if (!adressen.contains(*n))
            adressen.emplace(*n, lees());
        else if (waar(sqlwaarde_json(s, 8)) && !waar(sqlwaarde_json(s, 7)) && !bezorg.contains(*n))
            bezorg.emplace(*n, lees());
    });
    if (!a) return fout(a.error());

    const std::string bedrijf(tekst({"Bedrijf", "Company", "Firma"}));
    const std::string particulier(tekst({"Particulier", "Private", "Privat"}));
    Json klanten = Json::array();
    // Refers to the array inside klanten, so klanten may not be moved or assigned until the last
    // row has been added.
    auto& klantrijen = klanten.get_ref<Json::array_t&>();
    auto k = rijen_doorlopen(db, KLANTEN_SQL, {}, [&](const Stmt& s) {
        const Json id = sqlwaarde_json(s, 0);
        const auto n = nummer(id);
        Json::array_t c;
        c.reserve(32);
        c.push_back(id);
        c.emplace_back(waar(sqlwaarde_json(s, 1)) ? bedrijf : particulier);
        c.push_back(sqlwaarde_json(s, 2));
        c.push_back(sqlwaarde_json(s, 3));
        std::string mail;
        // Two addresses a and b give "a; b"; a customer without any gets an empty text, not null.
        if (auto it = n ? emails.find(*n) : emails.end(); it != emails.end())
            for (std::size_t i = 0; i < it->second.size(); ++i) mail += (i ? "; " : "") + it->second[i];
        c.emplace_back(std::move(mail));
        for (int i = 4; i < 8; ++i) c.push_back(sqlwaarde_json(s, i));
        const auto adres = n ? adressen.find(*n) : adressen.end();
        // Fills columns 9 to 14, starting with the location name. Nulls are pushed when there is
        // no address, since leaving cells out would shift the columns after them.
        for (std::size_t i = 0; i < 6; ++i) c.push_back(adres != adressen.end() ? adres->second[i] : Json());
        const auto bez = n ? bezorg.find(*n) : bezorg.end();
        // Starts at 1 because the sheet has no column for the name of the delivery location; these
        // five cells are columns 15 to 19.
        for (std::size_t i = 1; i < 6; ++i) c.push_back(bez != bezorg.end() ? bez->second[i] : Json());
        // From here the sheet runs ahead of the query by twelve: query column 8 lands in sheet
        // column 20, and the flag in 14 becomes the yes or no of column 26.
        for (int i = 8; i < 14; ++i) c.push_back(sqlwaarde_json(s, i));
        c.emplace_back(ja_nee_tekst(sqlwaarde_json(s, 14)));
        for (int i = 15; i < 19; ++i) c.push_back(sqlwaarde_json(s, i));
        // waarde_tekst comes first, so that null notes enter the conversion as an empty text.
        c.emplace_back(rijk_naar_tekst(waarde_tekst(sqlwaarde_json(s, 19))));
        klantrijen.emplace_back(std::move(c));
    });
    if (!k) return fout(k.error());

    Json locaties = Json::array();
    auto& locatierijen = locaties.get_ref<Json::array_t&>();
    auto l = rijen_doorlopen(db, LOCATIES_SQL, {}, [&](const Stmt& s) {
        Json::array_t rij;
        rij.reserve(14);
        for (int c = 0; c < 14; ++c) rij.push_back(sqlwaarde_json(s, c));
        // The flags become words in the thread's language here, so the sheet holds no raw 0 or 1
        // for them.
        locatierijen.emplace_back(locatierij_maken(rij));
    });
    if (!l) return fout(l.error());

    // These rows need no change per cell, so they are fetched whole and then moved into the JSON
    // list one by one.
    auto contacten = rijen_ophalen(db, CONTACTEN_SQL);
    if (!contacten) return fout(contacten.error());
    Json contactrijen = Json::array();
    for (auto& r : *contacten) contactrijen.emplace_back(std::move(r));

    // The row lists are moved into their sheets, after which klantrijen and locatierijen may no
    // longer be used.
    return Json::array({blad_maken(tekst({"Klanten", "Customers", "Kunden"}), KLANT_KOLOMMEN, std::move(klanten)),
                        blad_maken(tekst({"Locaties", "Locations", "Standorte"}), LOCATIE_KOLOMMEN, std::move(locaties)),
                        blad_maken(tekst({"Contactpersonen", "Contact persons", "Kontaktpersonen"}), CONTACT_KOLOMMEN,
                                   std::move(contactrijen))});
}

}  // namespace vz
