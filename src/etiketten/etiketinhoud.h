// Label contents: the opdracht etiket_html turns one request of the Labels screen into the
// label sheet document (etiketdocument.h) and the counts the screen shows.
//
// It decides what goes on every label: customer addresses (as a postal address or as the
// invoice prints it), the business's own address, typed text, product labels with price,
// unit, code, location and barcode, or a test sheet of numbered cells; then it places them
// from the chosen start cell. It reads only what the request names and writes nothing, so the
// screen can ask again after every change. Request values of the wrong type count as absent;
// missing customers and products are skipped; customers without a usable address are listed
// by name. At most 5000 labels: the gathering stops as soon as a request passes that.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "etiketten/etiketinstellingen.h"

namespace vz {

inline constexpr std::size_t MAX_ETIKETTEN = 5000;

// One address for a label; every text trimmed, the country code upper case.
struct EtiketAdres {
    std::string naam, tav, adres, adres_regel2, postcode, plaats, land, landcode;
};

// Adds the trimmed candidate unless it is empty or equals a line already there (ASCII letters
// compared without case).
void adresregel_toevoegen(std::vector<std::string>& regels, std::string_view kandidaat);
// Dutch postcodes (country "NL" or none) as "1234 AB" when they are four digits and two
// letters after removing white space; every other postcode trimmed as typed.
std::string postcode_opmaken(std::string_view postcode, std::string_view landcode);
// The country the labels go out from: the own company's country name ("Nederland" when it
// names none, as for every address block) and its code (empty when its row has none).
struct EigenLand {
    std::string naam, code;
};
// Name, the attention line (prefix by the address's country, not the request's language),
// street lines, postcode and town, and the country unless the address lies in the own country
// and the setting leaves it out. Whether it lies abroad is the address blocks' one rule (by the
// country's name, `buitenland`), so that a country whose row has no letter code, as
// Switzerland and the United Kingdom in the country table, gets its line as France does.
std::vector<std::string> etiket_adresblok(const EtiketAdres& a, const EigenLand& eigen, const EtiketInstellingen& st);
// "company · street · postcode town", each part left out when empty.
std::string afzender_regel(const EtiketAdres& bedrijf);
// "€ 1.234,57" (German "1.234,57 €"), the request's language; cents rounded half away from zero.
std::string prijs_tekst(double bedrag);
// The text elements of a JSON array, unchanged and in order; anything else is skipped.
std::vector<std::string> json_tekstlijst(const Json& lijst);
// The own company `id`, or the lowest when none is given, with its country; nothing when it
// cannot be read (that is no error for labels).
std::optional<EtiketAdres> eigen_bedrijf_lezen(Db& db, std::optional<std::int64_t> id);

// {"html", "etiketten", "vellen", "papier", "vel", "zonderAdres", "laatste", "bestandsnaam"}.
Uitkomst<Json> etiket_html(Db& db, const Json& args);

}  // namespace vz
