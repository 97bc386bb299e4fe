// Rewriting one stored text column into the rich-text memo form.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/db.h"

namespace vz {

// Rewrites every value of column `kolom` of table `tabel` through rtf_naar_html, leaving
// values alone that already are clean rich text; blobs always come back as text. Gives the
// number of rows rewritten, or SQLite's error text. Table and column must be constant names
// of the program (they are written into the statement, quoted).
Uitkomst<std::int64_t> tekstkolom_omzetten(Db& db, std::string_view tabel, std::string_view kolom);

}  // namespace vz
