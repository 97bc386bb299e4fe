// Product sets: a named list of products with a quantity each, optionally at the dealer
// price. A set's version is its `GewijzigdOp`; saving rewrites all its lines in one
// transaction, numbered 1..n in the order given. A line is priced with the dealer variant
// of the product's price and rate when its `Dealerprijs` is 1, else with the selling one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/db.h"

namespace vz {

Uitkomst<Json> productsets_lijst(Db& db);
Uitkomst<Json> productset(Db& db, std::int64_t id);
Uitkomst<Json> productset_opslaan(Db& db, const Json& args);
Uitkomst<Json> productset_verwijderen(Db& db, std::int64_t id);
Uitkomst<Json> productset_regels(Db& db, std::int64_t id, const Json& args);
// The set as a workbook value (uitwissel/xlsx.h): one sheet of its lines and a totals row;
// `naam` is the proposed file name.
Uitkomst<Json> productset_excel(Db& db, std::int64_t id);
// The names of the sets holding the product, each once, by name without case.
Uitkomst<std::vector<std::string>> productsets_van_product(Db& db, std::int64_t product);

}  // namespace vz
