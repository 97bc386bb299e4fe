// Copies and conversions of sales documents, the one way document lines are copied, and the
// status a user sets by hand on a quote or order confirmation.
//
// A copy or conversion makes a new document in creation for the calling session (saving it
// makes it permanent, cancelling discards it); the source is never changed here. Lines are
// copied column by column over whatever columns the file's `cardlines` has, so a column a
// later upgrade adds travels along. Everything runs on the caller's connection while the
// caller holds the state lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "db/db.h"

namespace vz {

// A new invoice (soort 0) from a quote or order confirmation, or an order confirmation
// (soort 4) from a quote. Answers the new document with `offerte` and `regels`.
Uitkomst<Json> factuur_uit_offerte(Db& db, std::int64_t bron, std::int64_t soort, std::optional<std::int64_t> bedrijf,
                                   std::string_view door, std::string_view sessie);

// A new document of the source's kind, for `klant` or else the source's customer. `soorten`
// are the kinds accepted ({0}: invoice texts; else quote texts). Answers the new document
// with `kopieVan` and `regels`.
Uitkomst<Json> document_kopie(Db& db, std::int64_t bron, const std::vector<std::int64_t>& soorten,
                              std::optional<std::int64_t> klant, std::optional<std::int64_t> bedrijf,
                              std::string_view door, std::string_view sessie);

// Sets a quote (2, 3, 6, 7) or order confirmation (0, 2, 3, 16) status; gives its customer.
Uitkomst<std::int64_t> offerte_status(Db& db, std::int64_t handle, std::int64_t status, std::string_view door);

}  // namespace vz
