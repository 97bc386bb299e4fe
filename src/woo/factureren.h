// Invoicing web-shop orders: each order becomes an invoice of the sales module, made and saved
// through the same operations the document editor uses, with the shop's payment booked on it.
//
// An order is claimed by writing the new document's handle into woobestellingen.CardsHandle
// on the condition that it is still empty, in the one transaction that also makes the
// document: of two workstations invoicing the same order only one gets it. The reference
// clears itself when the document goes (ON DELETE SET NULL), so a discarded invoice frees its
// order again.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "woo/woo.h"

namespace vz {

// One order. The caller holds the connection, outside any transaction (a customer made for
// the order is committed on its own and stays when the invoice fails). `gekozen`: the customer
// the user chose. The result: {id, nummer, cardsHandle, fullCardId, klantId, klantNieuw, hoe,
// verschil, betaling, totaal}; or why the order was not invoiced.
Uitkomst<Json> woo_bestelling_factureren(Db& db, std::int64_t bestelling, std::optional<std::int64_t> gekozen,
                                         std::string_view door, std::string_view sessie, const Klok& klok = Klok{});

// "woo_factureren" {ids, klantId?}: every order in turn under one hold of the lock; one
// order's failure never stops the next. {gemaakt: [...], fouten: [{id, fout}]}.
Uitkomst<Json> woo_factureren(Opdracht& op);

}  // namespace vz
