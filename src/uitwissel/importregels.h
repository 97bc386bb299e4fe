// The rules that look at an import row as a whole, after each cell was converted on its
// own: the name the row is shown under, values the sheet spreads over several columns (a
// name from first and last name, a house number behind the street, a country for an
// address without one), Dutch postcodes and Chamber of Commerce numbers in their standard
// form, and the errors and warnings that concern more than one cell.
//
// Pure: no database, no state; messages in the calling thread's language.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "uitwissel/importinvoer.h"

namespace vz {

// Products: the name "code · first line of the description", a code or description
// required, length limits, excl./incl. prices that disagree, a service with stock.
void import_product_controleren(ImportRijControle& rij);

// Customers. `nederland` is the Netherlands' name in the country table (nothing when the
// table has no NL), `standaardland` the company's own country there (or empty). A country
// filled in from the default is marked with "_landStandaard": true.
void import_klant_controleren(ImportRijControle& rij, const std::optional<std::string>& nederland,
                              std::string_view standaardland);

// The label of a recognition key ("kvk" gives "KvK-nummer" / "CoC number" /
// "Handelsregisternummer"); the empty text for any other key.
std::string sleutel_label(std::string_view sleutel);

}  // namespace vz
