// Web-shop orders of businesses in another EU country, and the customer's document language.
//
// An order is an intra-EU business sale when its VAT number passes the VAT-number check, the
// number's country prefix names an EU country other than the shop company's own, and no line
// of the order carries VAT (the shop exempted the buyer). Its customer then gets the
// reverse-charge flag, as a user would set it on such a customer, so that its invoice is
// reverse-charged; with the customer's country on the invoice the lines get the intra-EU VAT
// codes. An order without a valid number, or with VAT charged, is left as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// Reads only; a failure to read counts as no. `bedrijf` is the shop's CompanyID.
bool woo_verlegd_binnen_eu(Db& db, std::int64_t bestelling, std::int64_t bedrijf);

// The reverse-charge flag on a business customer (with the default VAT rate 0, as its save
// gives it); a private customer is left alone. Within the caller's transaction.
Uitkomst<void> woo_klant_verleggen(Db& db, std::int64_t klant);

// The document language of a two-letter country, when the database has document texts in it.
std::optional<std::int64_t> woo_taal_van_land(Db& db, std::string_view land);

}  // namespace vz
