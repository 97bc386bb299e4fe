// The web-shop log book: one row per action of the link that reaches the shop or changes
// links and invoices. Never pruned; rows go with their shop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "woo/woo.h"

namespace vz {

// One row; Einde is now. A failing insert (also a Soort outside the seven) is swallowed: the
// log never changes the outcome of the action that writes it. The caller holds the lock.
void woo_logboek_schrijven(Db& db, std::int64_t winkel, std::string_view begin, std::string_view soort, bool gelukt,
                           std::int64_t aantal, std::string_view samenvatting, const std::vector<std::string>& details,
                           std::string_view door);

// The rows of `sql` (?1 the shop of `bedrijf`, or the first shop) as a table: {columns, ms, rows}.
Uitkomst<Json> woo_winkeltabel(Db& db, std::optional<std::int64_t> bedrijf, std::string_view sql);

// "woo_logboek": the newest 1000 rows of the shop, newest first, as a Tabel.
Uitkomst<Json> woo_logboek(Opdracht& op);

}  // namespace vz
