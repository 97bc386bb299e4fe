// The list builders of the export for products, payments and expenses: each reads with
// one or two queries and returns its sheets (a JSON array of blad_maken objects), or the
// "Export: " message of a failed query. van and tot are "%Y-%m-%d" texts, both inclusive;
// bedrijf absent means every company.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

class Db;

// The queries of the products and payments sheets (the latter with ?1 van, ?2 tot, ?3 company
// or NULL, ?4 method or ''), for a peer that reads the same rows.
extern const std::string_view PRODUCTEN_SQL;
extern const std::string_view BETALINGEN_SQL;

// One sheet of every product, hidden ones too; no period or company.
Uitkomst<Json> export_producten(Db& db);
// The summary per payment method, then every payment of the period by payment date.
// betaalwijze: trimmed; empty for all methods, else matched without ASCII case.
Uitkomst<Json> export_betalingen(Db& db, const std::string& van, const std::string& tot, std::optional<std::int64_t> bedrijf,
                                 const std::string& betaalwijze);
// The expenses of the period with their totals, then every line of them.
Uitkomst<Json> export_uitgaven(Db& db, const std::string& van, const std::string& tot, std::optional<std::int64_t> bedrijf);

}  // namespace vz
