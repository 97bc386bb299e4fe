// The row check of the Excel import: every data row converted (celomzetting.h), then
// recognised among the customers or products already stored and among the earlier rows of
// the same file.
//
// A row has matching keys in order of precedence (customers: number, VAT number, KvK
// number, e-mail addresses, name with postcode, name; products: code, else description).
// The first key that a stored record carries decides; a match on a name alone is compared
// with the stronger keys of the record found, and a row that differs there is proposed as
// a new customer. The countries table, the company's own country and the index of stored
// records are read once per call; nothing is written and nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "uitwissel/importinvoer.h"

namespace vz {

// The import's country table and the company's own country in it (empty when unknown).
struct Landinstelling {
    LandNamen landen;
    std::string standaard;
};
Uitkomst<Landinstelling> landinstelling_lezen(Db& db);

// The kinds of matching key (and of the values a match on a name is compared over).
enum class Sleutelsoort : std::uint8_t { klantnummer, btwnummer, kvk, email, naam_postcode, naam, code, omschrijving, postcode };
inline constexpr std::size_t SLEUTELSOORTEN = 9;
// "klantnummer", "btwnummer", "kvk", "email", "naam+postcode", "naam", "code", "omschrijving", "postcode".
std::string_view sleutelsoort_naam(Sleutelsoort s);

struct Koppelsleutel {
    Sleutelsoort soort;
    std::string waarde;
};

// One e-mail key (address in lower case) per text element of `adressen`.
void email_sleutels_toevoegen(std::vector<Koppelsleutel>& sleutels, const Json& adressen);

// One checked row per data row of the input, in sheet order; a database failure is the
// failure of the whole call.
Uitkomst<std::vector<ImportRijControle>> import_koppelen_bestaand(Db& db, const ImportInvoer& invoer);

}  // namespace vz
