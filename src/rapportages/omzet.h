// The turnover reports: per month, customer and product, and profit and loss. Each starts with
// rapport_kop and answers the common keys plus its own; the screen makes the totals. Nothing
// here writes.
#pragma once

#include "db/db.h"

namespace vz {

Uitkomst<Json> rapport_omzet(Db& db, const Json& args);
Uitkomst<Json> rapport_klanten(Db& db, const Json& args);
Uitkomst<Json> rapport_producten(Db& db, const Json& args);
Uitkomst<Json> rapport_winst(Db& db, const Json& args);

}  // namespace vz
