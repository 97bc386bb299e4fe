// The preferences: the program-wide choices that shape documents, numbering, document entry,
// stock warnings and the customer window, and the address-block layout.
//
// They live in the one-row tables `config` (the 16 numbers of VOORKEUREN, the custom number
// prefix `eigen` and the starting advance `voorschot`), `reportsettings` (the document
// options, documentopties.h), `klantmandatoryfields` (the mandatory customer fields) and
// `autofillklanten` (the layout). Switches arrive as JSON true/false and are stored only then
// (1 is not a switch); numbers are clamped to their row's range when stored and when read.
//
// Each opdracht runs under the database state lock and answers a JSON value or one message text.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/diensten.h"
#include "kern/uitkomst.h"

namespace vz {

struct Voorkeur {
    std::string_view sleutel;  // JSON name
    std::string_view kolom;    // column of config
    std::int64_t standaard, min, max;
};

inline constexpr std::array<Voorkeur, 16> VOORKEUREN{{
    {"doorlopend", "ContiniousCardID", 0, 0, 1},
    {"perBedrijf", "IsUseCardIdPerCompany", 0, 0, 1},
    {"methode", "FactuurNummerPrefixMethod", 3, 0, 5},
    {"streepje", "IsUseDashInCardID", 1, 0, 1},
    {"letter", "IsUseCardTypePrefix", 1, 0, 1},
    {"gatenVullen", "IsFillGapCardID", 0, 0, 1},
    {"minimaal", "MinimalCardID", 0, 0, 999999999},
    {"minimaalOfferte", "MinimalCardIDOfferte", 0, 0, 999999999},
    {"bewerkenNaVersturen", "IsAllowCardsEdit", 0, 0, 1},
    {"altijdExcl", "IsForceAlwaysToPriceExclBTW", 0, 0, 1},
    {"decimalen", "ExclusiefDigitsPrecisie", 4, 2, 4},
    {"voorschotType", "VoorschotType", 0, 0, 1},
    {"voorraadWaarschuwing", "IsShowHintWhenVoorraadTeLaag", 1, 0, 1},
    {"negatieveVoorraad", "IsAllowNegatieveProductVoorraad", 1, 0, 1},
    {"autofillTav", "IsKlantAutofillFieldTAV", 1, 0, 1},
    {"autofillBezorg", "IsKlantAutofillFieldBEZORGADRES", 1, 0, 1},
}};

// Field F is mandatory when column "Is" + F of klantmandatoryfields is not 0.
inline constexpr std::array<std::string_view, 22> VERPLICHTE_VELDEN{
    "Afdeling",       "BtwNummer",        "KvKnummer",       "Postcode",        "Adres",
    "Plaats",         "Land",             "BezorgAdres",     "BezorgPostcode",  "BezorgWoonplaats",
    "BezorgLand",     "Telefoon_THUIS",   "Telefoon_WERK",   "Telefoon_MOBIEL", "Email",
    "BankRekeningNr", "BankTenNameVan",   "GeboorteDatum",   "BurgerServiceNummer",
    "Website",        "VerzekeraarNaam",  "PolisNummer",
};

// The rows of config, reportsettings and klantmandatoryfields (their columns come with the file:
// opwaardering/aanvullen.h). Three counts on a database that has them; stops at the first
// failure, keeping what it added.
Uitkomst<void> voorkeurkolommen_aanleggen(Db& db);

// The stored value of one preference row: default when unreadable, clamped to its range.
std::int64_t voorkeur_lezen(Db& db, const Voorkeur& v);
// The same by key (a key of VOORKEUREN; any other key reads 0).
std::int64_t voorkeur_lezen(Db& db, std::string_view sleutel);

// The 24 lines of the address-block layout: the stored one (1 to 24 lines, padded), else
// the factory layout. Never fails.
std::array<std::string, 24> adresblok_indeling_lezen(Db& db);
std::array<std::string, 24> fabrieksindeling();

// The nine opdrachten, each declared on its own (bedrijf/arms_bedrijf.cpp) and run under the
// database state lock. The preview of the document options (a document rendered) lives with
// the documents, applying them to every document with the document store. The numbering and
// address-block previews come from the neighbours in `diensten` (Diensten::voorkeuren).
// `voorkeuren` and `voorkeuren_adresblok` answer the version stamp `versie` of what they read
// ({waarden, verplicht}, the lines); a save that names a `versie` other than that of what is
// stored now is refused: someone saved them elsewhere since that read.
Uitkomst<Json> voorkeuren(Db& db);
Uitkomst<Json> voorkeuren_editor(Db& db);
// {waarden, verplicht, versie}
Uitkomst<Json> voorkeuren_opslaan(Db& db, const Json& args);
// {productId, hoeveelheid, cardsHandle}
Uitkomst<Json> voorkeuren_voorraad(Db& db, const Json& args);
Uitkomst<Json> voorkeuren_adresblok(Db& db);
// {regels, versie}
Uitkomst<Json> voorkeuren_adresblok_opslaan(Db& db, const Json& args);
// {zoek}
Uitkomst<Json> voorkeuren_adresblok_klanten(Db& db, const Json& args);
// {waarden}
Uitkomst<Json> voorkeuren_nummers(Db& db, const Diensten& diensten, const Json& args);
// {regels, klantId}
Uitkomst<Json> voorkeuren_adresblok_voorbeeld(Db& db, const Diensten& diensten, const Json& args);

// Previews built by modules that themselves build on this one (the document numbering, the
// customer's address block). The program's services carry them;
// without one, that preview answers that it is not available.
struct VoorkeurenBuren {
    // voorkeuren_nummers: the next numbers under the proposed settings `waarden`.
    std::function<Uitkomst<Json>(Db& db, const Json& waarden)> nummers;
    // {tav, details, bezorg} of a customer under a layout.
    std::function<Json(Db& db, std::int64_t klant_id, const std::array<std::string, 24>& regels)> adresblok;
};

}  // namespace vz
