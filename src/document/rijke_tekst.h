// Stored memos read as cleaned rich text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"

namespace vz {

// One stored memo read as cleaned rich text: the first row's column 0 of the statement,
// cleaned to the rich-text form; "" when the statement cannot run, finds no row, or the memo
// holds nothing but empty paragraphs and tags. Failures are not reported, by design: a missing
// text is an empty text to these callers.
std::string rijke_tekst_lezen(Db& db, std::string_view sql, std::int64_t waarde);
std::string rijke_tekst_lezen_zonder_parameters(Db& db, std::string_view sql);
std::string rijke_tekst_lezen_met_parameters(Db& db, std::string_view sql, const std::vector<Json>& waarden);
// The default e-mail footer: the company's own default first, else the default footer with the
// lowest number (also when no company is given).
std::string standaard_emailvoet(Db& db, std::optional<std::int64_t> bedrijf);

}  // namespace vz
