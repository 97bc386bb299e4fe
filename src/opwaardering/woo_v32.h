// The web-shop link's tables as step 32 makes them, and the one-time conversion of the older
// web-shop plug-in's tables into them. Frozen with that step; later changes to these tables are
// later steps.
#pragma once

#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

// Creates whatever of the seven tables is missing; when legacy web-shop tables are there,
// moves their content into the new tables and drops them. Safe to call any number of times.
// Gives the conversion report {"stap": "woocommerce", "winkel": ..., counts} or one message.
Uitkomst<Json> woo_tabellen_v32(Db& db);

// A shop address as it is stored: trimmed, no trailing "/" or "/wp-json/wc/v3", https://
// in front unless it starts with http:// or https://; empty stays empty.
std::string woo_url_normaliseren(std::string_view url);

}  // namespace vz
