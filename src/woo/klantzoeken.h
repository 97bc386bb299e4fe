// Finding the own customer of a stored web-shop order, and remembering the link of a shop
// customer to an own customer for later orders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "woo/winkel.h"

namespace vz {

struct WooKlantTreffer {
    std::int64_t klant = 0;
    std::string hoe;  // "woo", "email" or "naam"
};

// Reads only. The caller holds the connection.
Uitkomst<std::optional<WooKlantTreffer>> woo_klant_zoeken(Db& db, const WooWinkel& winkel, std::int64_t bestelling);

// Within the caller's transaction when it has one.
Uitkomst<void> woo_klant_vastleggen(Db& db, const WooWinkel& winkel, std::int64_t bestelling, std::int64_t klant);

// A new own customer from the order's billing and delivery data, through the customer
// module's own save (its own transaction: call outside any). Gives the new KlantID.
Uitkomst<std::int64_t> woo_klant_aanmaken(Db& db, std::int64_t bestelling);

}  // namespace vz
