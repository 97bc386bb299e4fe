// Reading a result column as the type a query promises, so that a row of another shape is a
// failure with a clear text instead of a silent conversion (SQLite would turn text into 0).
// The text is the database layer's kind: untranslated, naming the column.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/db.h"

namespace vz {

Uitkomst<std::int64_t> kolom_geheel(const Stmt& s, int c);
Uitkomst<std::optional<std::int64_t>> kolom_geheel_optie(const Stmt& s, int c);
Uitkomst<std::string> kolom_tekst(const Stmt& s, int c);
Uitkomst<std::optional<std::string>> kolom_tekst_optie(const Stmt& s, int c);
// An integer is taken as a real (SQLite keeps whole amounts in REAL columns as integers).
Uitkomst<std::optional<double>> kolom_getal_optie(const Stmt& s, int c);

}  // namespace vz
