// The product tables as steps 16 and 19 make them.
#pragma once

#include "db/db.h"

namespace vz {

// Creates whatever product table is missing (groups, products, stock movements, price
// calculator, sets, set lines, images, with their indexes) and rebuilds the stock view as it
// was at that version. Tables that exist are left untouched.
Uitkomst<void> productsets_tabellen_v16(Db& db);

}  // namespace vz
