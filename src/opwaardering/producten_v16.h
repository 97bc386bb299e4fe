// The product tables as steps 16 and 19 make them.
#pragma once

#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

// The statements that make the groups' and the products' tables as step 16 defines them, one
// definition for both of its users: step 16 makes them under names of its own before it renames
// them, and productsets_tabellen_v16 under their own names. `tabel` follows "CREATE TABLE " as
// it stands (e.g. "IF NOT EXISTS producten"); `groepen` is the groups' table the products refer to.
std::string productgroepen_v16_sql(std::string_view tabel);
std::string producten_v16_sql(std::string_view tabel, std::string_view groepen);

// Creates whatever product table is missing (groups, products, stock movements, price
// calculator, sets, set lines, images, with their indexes) and rebuilds the stock view as it
// was at that version. Tables that exist are left untouched.
Uitkomst<void> productsets_tabellen_v16(Db& db);

}  // namespace vz
