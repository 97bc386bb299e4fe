// Look-ups for the customer and company forms: the company registers (KvK, KBO) through the
// maker's service, the PDOK location server for postcodes and the EU VIES check of VAT numbers.
//
// `kvk_actie` runs outside the state lock and without the database, on the blocking pool of the
// direct command `kvk`; messages come in the thread's language. Every outside request has a
// 10-second connect and 20-second total time-out. The service addresses come from
// VELDORIX_API, VELDORIX_PDOK and VELDORIX_VIES, with the real services as defaults.
//
// Successful answers go into one process-wide cache (at most 500 entries: the entry that would
// be the 501st empties it first); messages are never cached, so a failed look-up asks again.
// The cache mutex is held only for a look-up or a store, never during a request.
#pragma once

#include <cstddef>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

inline constexpr const char* PDOK_DIENST = "https://api.pdok.nl/bzk/locatieserver/search/v3_1/free";
inline constexpr const char* VIES_DIENST =
    "https://ec.europa.eu/taxation_customs/vies/rest-api/check-vat-number";

// actie "zoeken" {land, naam}, "vestiging" {vestigingsnummer}, "postcode" {postcode, huisnummer},
// "vies" {btw}; anything else "Onbekende KvK-actie: " and the actie.
Uitkomst<Json> kvk_actie(std::string_view actie, const Json& args);

// One request to the maker's service (action, versie and computernaam added).
Uitkomst<Json> kvk_dienst_vragen(std::string_view actie, Json verzoek);
// The member's text as one line: lines joined by ", ", white space runs made one space, "---" left out.
std::string regels_samenvoegen(const Json& o, std::string_view sleutel);
Uitkomst<Json> vies_antwoord(const Json& body, std::string_view landcode);

// For tests: empty the cache, its size.
void kvk_cache_legen();
std::size_t kvk_cache_grootte();

}  // namespace vz
