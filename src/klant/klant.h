// The customer record: a row of `klanten` with its e-mail addresses (`klantemail`), locations
// (`klantlocaties`) and contact persons (`klantcontacten`, tied to locations through
// `klantlocatiecontacten`).
//
// Two JSON forms. The answer form (klant_get) is {klant, emails, locaties, contacten, versie};
// `versie` is the version stamp of the other four members, so two reads of an unchanged
// customer give the same stamp and klant_save can tell a stale form. The editable form is one
// flat object with the `klant` members as the screen edited them plus `_emails`, `_locaties`,
// `_contacten`, `_versie` and `_nieuwKlantID`; every member is optional and read leniently
// (tekst_veld, getal_veld, vlag_veld), since the import and the web-shop link build it too.
//
// The list readers report a failed query as a message. A save that followed an empty read
// would delete the stored rows, so a list that cannot be read ends the read (and the save).
//
// Every function takes the open connection under the state lock.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

struct KlantEmail {
    std::int64_t UniquePK = 0;
    std::string Email = {}, VolledigeNaam = {};
    bool IsUseOnFactuurEmail = false, IsUseOnOfferteEmail = false, IsShowOnDetail = false;
};

struct KlantLocatie {
    std::int64_t LocatieID = 0;
    std::string _key = {}, LocatieNaam = {}, Adres = {}, AdresRegel2 = {}, Postcode = {}, Plaats = {}, Land = {};
    std::int64_t AfstandEnkeleReis = 0;
    std::string Email = {}, Opmerkingen = {};
    bool IsHoofdLocatie = false, IsFactuurAdres = false, IsBezorgAdres = false, IsOfferteAdres = false,
         IsOrderAdres = false;
};

struct KlantContact {
    std::int64_t ContactID = 0;
    std::string ContactNaam = {}, FunctieOmschrijving = {}, Adres = {}, Postcode = {}, Plaats = {}, Land = {},
                ContactEmail = {}, ContactEmailExtra = {}, ContactTelefoon = {}, ContactTelefoonExtra = {},
                Opmerkingen = {};
    std::vector<std::string> Locaties = {};
};

// The lenient field readers; none fails.
//   tekst_veld: a string unchanged, a number its JSON text, anything else "".
//   getal_veld: a number; a string with "," read as "." and trimmed (unreadable 0); a boolean 1/0.
//   vlag_veld:  a boolean itself; a number unless 0; a string "1" or "true" in any case.
std::string tekst_veld(const Json& o, std::string_view sleutel);
double getal_veld(const Json& o, std::string_view sleutel);
bool vlag_veld(const Json& o, std::string_view sleutel);
// A double cut toward zero into the signed 64-bit range (NaN 0).
std::int64_t afgekapt_geheel(double v);
// Rounded half away from zero into the signed 64-bit range (NaN 0).
std::int64_t afgerond_geheel(double v);
// Unicode white space removed from both ends.
std::string bijgeknipt(std::string_view s);

Json klantemail_json(const KlantEmail& e);
Json klantlocatie_json(const KlantLocatie& l);
Json klantcontact_json(const KlantContact& c);

// Lists from the editable form; a value that is not an array gives nothing.
std::optional<std::vector<KlantEmail>> emails_uit_json(const Json& v);
std::optional<std::vector<KlantLocatie>> locaties_uit_json(const Json& v);
std::optional<std::vector<KlantContact>> contacten_uit_json(const Json& v);

// Readers from the database.
Uitkomst<std::optional<Json>> klantrij_lezen(Db& db, std::int64_t klant_id);
Uitkomst<std::vector<KlantEmail>> klant_emails_lezen(Db& db, std::int64_t klant_id);
Uitkomst<std::vector<KlantLocatie>> klant_locaties_lezen(Db& db, std::int64_t klant_id);
Uitkomst<std::vector<KlantContact>> klant_contacten_lezen(Db& db, std::int64_t klant_id);

// The answer form with `versie`; nothing when the customer does not exist.
Uitkomst<std::optional<Json>> klant_antwoord(Db& db, std::int64_t klant_id);
// "Klant {id} bestaat niet (meer)." in the thread's language.
std::string klant_bestaat_niet(std::int64_t klant_id);

// Address fields and automatic blocks for the address-block builder.
Json klant_adresvelden(const Json& klant, const KlantLocatie* factuur, const KlantLocatie* bezorg);
std::string klant_factuuremail(const std::vector<KlantEmail>& adressen);

// ---- Saving.

struct KlantOpgeslagen {
    std::string blobs = {};
    std::int64_t klant_id = 0;
    bool nieuw = false;
};

// One or more e-mail addresses separated by commas, each local@dom.ain in plain ASCII.
bool emailadressen_controleren(std::string_view tekst);
// The first row's integer in the named `config` column (a fixed name of the program), else standaard.
std::int64_t config_getal(Db& db, std::string_view kolom, std::int64_t standaard);
// COMPUTERNAME cut to 80 characters.
std::string computernaam_lezen();
std::optional<std::int64_t> land_id_zoeken(Db& db, std::string_view naam);
std::optional<std::string> geboortedatum_veld(const Json& form);

// Runs inside the caller's transaction; rolling back is the caller's.
Uitkomst<KlantOpgeslagen> klant_opslaan(Db& db, const Json& form);
// The same with a form the caller has no further use for, taken over instead of copied.
Uitkomst<KlantOpgeslagen> klant_opslaan(Db& db, Json&& form);
// The same in a transaction of its own.
Uitkomst<KlantOpgeslagen> klant_opslaan_transactie(Db& db, const Json& form);
Uitkomst<void> klant_emails_opslaan(Db& db, std::int64_t klant_id, std::vector<KlantEmail> lijst);
Uitkomst<std::map<std::string, std::int64_t>> klant_locaties_opslaan(Db& db, std::int64_t klant_id,
                                                                    const std::vector<KlantLocatie>& lijst);
Uitkomst<void> klant_contacten_opslaan(Db& db, std::int64_t klant_id, const std::vector<KlantContact>& lijst,
                                       const std::map<std::string, std::int64_t>& sleutels);


// ---- Address blocks (klant/adresblok.cpp).
//
// The layout is 24 lines of tokens separated by ";" (bedrijf/voorkeuren.h reads it): lines 1-8
// the attention block, 9-16 the details block, 17-24 the delivery block. A token that is a
// whole number other than -1 is a field (0 company name ... 30 ") "), anything else fixed text.
// A built line is trimmed; empty lines and lines equal (A-Z case ignored) to an earlier one drop.

using Indeling = std::array<std::string, 24>;

// Lines [van, tot) of the layout built with the fields of `velden` and the e-mail text.
std::vector<std::string> adresblok_regels(const Json& velden, const Indeling& indeling, std::size_t van,
                                          std::size_t tot, std::string_view email);
// One location: all five flags; several: the first with each flag keeps it (the first gets it
// when none has it); several delivery locations may stay.
void locatievlaggen_normaliseren(std::vector<KlantLocatie>& ls);
std::string tekst_of_lijst(const KlantLocatie& l);

// The country line. A letter posted abroad needs the country on its last line; within the
// business's own country it stays off. Every address block that is written (documents, slips,
// reminder letters, the customer form's preview, labels) gets it from here, so that they all
// print the country as the labels do: the name of the countries table (`landen.Landnaam`, one
// name per country, the same whatever the document's language), trimmed and in capitals.
//
// The own country: the country of the business's first company (its `LandID` in `landen`, else
// its `Land` text); "Nederland" when there is no company or it names no country, as the
// customer form's default country.
std::string eigen_land_lezen(Db& db);
// The own country a company's country name makes: trimmed, "Nederland" when blank.
std::string eigen_land_van(std::string_view land);
// The country name as the last line of a block: trimmed, in capitals ("" for a blank name).
std::string landregel(std::string_view landnaam);
// Whether an address in `landnaam` lies abroad: a name that is not blank and differs (trimmed,
// compared in capitals) from the own country's name.
bool buitenland(std::string_view landnaam, std::string_view eigen_land);
// Adds the country line of `landnaam` at the end of a built block when the address lies abroad
// and the block does not hold that name already (a layout may print the country itself).
void landregel_toevoegen(std::vector<std::string>& blok, std::string_view landnaam, std::string_view eigen_land);

struct KlantBlokken {
    std::vector<std::string> tav = {}, bezorg = {};
};
// The built blocks end with the country line of their location when it lies outside
// `eigen_land` (the own country's name, eigen_land_lezen).
KlantBlokken klant_blokken(const Json& klant, const Indeling& indeling, const std::vector<KlantEmail>& adressen,
                           const std::vector<KlantLocatie>& locaties, std::string_view eigen_land);
// {tav, details, bezorg} of a stored customer; empty blocks when it cannot be read.
Json adresblok_opbouwen(Db& db, std::int64_t klant_id, const Indeling& indeling);
std::vector<std::string> klant_adresblok_document(Db& db, std::int64_t klant_id);
// [{locatieId, naam, adres}] per delivery location.
Uitkomst<Json> klant_adresblok(Db& db, std::int64_t klant_id);
// The blocks of a customer being edited (opdracht klant_preview).
Json klant_preview(Db& db, const Json& klant);


// ---- Lookups (klant/klant_lookups.cpp).

// The customer of a document: {adres, email, btwNummer, kvk, isBedrijf, naam}.
Uitkomst<Json> klant_lezen(Db& db, std::int64_t klant_id);
// The choice lists and the new-customer defaults of the customer form; never fails.
Json klant_lookups(Db& db);
// The customer list: one row per customer offered as debtor, with its invoice figures, as a
// written answer (kern/jsontekst.h).
Uitkomst<Json> klanten_tabel(Db& db);
// Its first screenful: the first `eerste` rows of that list as the page shows it sorted on
// column `veld` in `richting` (1 rising, -1 falling; without `veld`, in the list's own order),
// each row as the whole list gives it, the figures read for those customers alone; with
// `totalen` also "aantal" (the number of rows of the whole list) and "sommen" (none: the list
// sums no column). A column it cannot be sorted on this way is a failure.
Uitkomst<Json> klanten_eerste(Db& db, std::int64_t eerste, const std::optional<std::string>& veld, int richting,
                              bool totalen);

}  // namespace vz
