// The documents export: invoices (credit notes among them), quotes or order confirmations of
// one period, a sheet with one row per document and a bold totals row, and on request a sheet
// with every line of those documents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

class Db;

// The documents query (?1 kind, ?2 van, ?3 tot, ?4 company or NULL) and the lines query with
// the same parameters, for a peer that reads the same rows.
extern const std::string_view DOCUMENTEN_SQL;
extern const std::string_view REGELS_SQL;

// The word of a shown document status (-1 to 17) in the thread's language: anything that is
// not a whole number reads as "being created", an unknown whole number as "".
std::string_view status_woord(const Json& status);

// The 19 cells of the lines sheet from one row of the lines query (20 values: number, date,
// customer number, customer, product code, description, quantity, unit, unit price, discount
// %, VAT %, VAT code, total excl., total incl., product group, delivery date, delivered,
// text line, note, cost price). A text line has no quantity, prices, percentages or totals.
Json::array_t regelrij_maken(const Json::array_t& rij);

// The documents of cards.CardType `soort` (0 invoices, 1 quotes, 4 order confirmations)
// dated van..tot (both inclusive), of company `bedrijf` or of all; with uitgebreid also their
// lines. status ("open", "betaald"; anything else filters nothing) only matters for invoices.
// A failed query gives its "Export: " message and no sheet. With geschreven the lines sheet's
// rows are written (ExportRijen), the same text.
Uitkomst<Json> export_documenten(Db& db, int soort, const std::string& van, const std::string& tot,
                                 std::optional<std::int64_t> bedrijf, bool uitgebreid, const std::string& status,
                                 bool geschreven = false);

}  // namespace vz
