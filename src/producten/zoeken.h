// The product search of the document lines: one query over the product table, answered as
// a table (kern/tabel.h).
#pragma once

#include <string_view>

#include "kern/tabel.h"

namespace vz {

// Visible products whose code or description contains `zoek` (all for an empty text), an
// exact code first, then an exact description, then by description; at most 40 rows.
Uitkomst<Tabel> tabel_opvragen_producten(Db& db, std::string_view zoek);

}  // namespace vz
