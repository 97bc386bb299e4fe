// The web-shop link's tables as step 32 makes them, and the one-time conversion of the older
// web-shop plug-in's tables into them. Frozen with that step; later changes to these tables are
// later steps.
#pragma once

#include <string>
#include <string_view>

#include "db/db.h"
#include "woo/adres.h"  // woo_url_normaliseren, which the conversion uses

namespace vz {

// Creates whatever of the seven tables is missing; when legacy web-shop tables are there,
// moves their content into the new tables and drops them. Safe to call any number of times.
// Gives the conversion report {"stap": "woocommerce", "winkel": ..., counts} or one message.
Uitkomst<Json> woo_tabellen_v32(Db& db);
// Whether woo_tabellen_v32 has work in this file: one of the seven tables is missing, or a
// table of the older plug-in is still there. Only reads.
Uitkomst<bool> woo_tabellen_v32_nodig(Db& db);

}  // namespace vz
