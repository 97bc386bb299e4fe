// The lines of a web-shop order as lines of its invoice: the VAT percentage the order detail
// shows, the own product the shop product is linked to, and the shop's amounts as a unit price
// with a discount percentage, so that the sales module computes the invoice from them.
#pragma once

#include <cstdint>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "woo/bestellingen.h"
#include "woo/winkel.h"

namespace vz {

// One editor line object per order line, in the order of woo_bestelregels_laden. Reads only;
// the caller holds the connection.
Uitkomst<Json> woo_regels_naar_factuur(Db& db, const WooWinkel& winkel, std::int64_t bestelling, bool incl_btw);
// The same for lines already read.
Uitkomst<Json> woo_regels_naar_factuur(Db& db, const WooWinkel& winkel, const std::vector<WooBestelRegel>& regels,
                                       bool incl_btw);

}  // namespace vz
