// Changing stored orders without the shop: marking them handled without an invoice (or back),
// and linking an order that has no invoice yet to another own customer, which the shop
// customer then keeps for its next orders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "woo/woo.h"

namespace vz {

// Whether a customer with this KlantID exists; a failing read counts as not.
bool klant_bestaat_woo(Db& db, std::int64_t klant);
// "That customer no longer exists." in the thread's language.
std::string klant_bestaat_niet_tekst();

// The whole numbers of the argument `ids` (json_getallen); empty when it is no list.
std::vector<std::int64_t> woo_bestelling_ids(const Json& args);
// The same of the list itself; empty for null or anything but a list of whole numbers.
std::vector<std::int64_t> woo_ids(const Json& lijst);

// "woo_afhandelen" {ids, afgehandeld}: every order of the list, or none of them, in one
// transaction; an invoiced order is left as it is. {aantal}.
Uitkomst<Json> woo_afhandelen(Opdracht& op);
// "woo_klant_koppelen" {id, klantId}: the order's reply of woo_bestelling after the change.
Uitkomst<Json> woo_klant_koppelen(Opdracht& op);

}  // namespace vz
