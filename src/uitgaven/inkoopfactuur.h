// The two services of the purchase invoices that saving an expense calls: making the
// proposed new supplier, and linking a received e-invoice (and its paid state) to an
// expense. Database failures are "Inkoopfactuur: " and SQLite's text, in every language.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// A supplier from the `nieuweRelatie` object: a `klanten` row shown as a creditor only, its
// main location and its e-mail address. Answers the new KlantID. Inside the caller's
// transaction.
Uitkomst<std::int64_t> leverancier_aanmaken(Db& db, const Json& relatie, std::string_view door);

// Links the inbox row (when given) to the expense, refusing a row booked meanwhile to
// another existing expense, and gives every inbox row of the expense the paid flag. Does
// nothing without table `peppolinbox`.
Uitkomst<void> peppolinbox_koppelen(Db& db, std::optional<std::int64_t> rij, std::int64_t uitgave,
                                    std::int64_t bedrijf, bool betaald);

}  // namespace vz
