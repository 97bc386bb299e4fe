// Deduction lines: a final invoice takes back what an earlier invoice already charged, one
// negative line per VAT group of that earlier invoice. The lines carry the earlier invoice in
// `CardsHandleInMindering`, so copies can leave them out and deletes can see the tie.
//
// Runs on the caller's connection inside the caller's transaction; a failure leaves the
// rollback to the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/taal.h"

namespace vz {

// True when one name is exactly "CardsHandleInMindering".
bool kolom_mindering_aanwezig(const std::vector<std::string>& namen);
// The names without "UniquePK", "CardsHandle" and "CardsHandleInMindering", order kept.
std::vector<std::string> kolommen_zonder_mindering(const std::vector<std::string>& namen);

// Adds to `document`, after position `na`, one line per VAT group (amount at least 0.005) of
// the earlier invoice's totals that deducts that group; with two or more groups each text
// ends in the VAT word and rate of its group, in `taal`. Gives the last position written.
Uitkomst<std::int64_t> mindering_regels_toevoegen(Db& db, std::int64_t document, std::int64_t na,
                                                  std::int64_t eerder, std::string_view tekst_regel, Taal taal);

}  // namespace vz
