// The older product's own repairs, replayed on every new or taken-over database inside the
// takeover's transaction, after the tables are copied:
//   - its company header texts move from the per-language report table to `companytext`;
//   - a repair script clears NULLs that old versions left behind;
//   - payment rows that old versions kept only on the document are filled in;
//   - its list of one-time fixes ("appfixes"): those written as SQL are run and recorded, the
//     others are handed on by name to the start-up corrections.
// None of the repairs ends the takeover by itself: each failure becomes one line of `fouten`.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

std::string_view herstelscript_sql();
std::string_view standaardrijen_json();
std::string_view appfixlijst_json();

// Header texts into `companytext` (when it is still empty), and the lost-column report of the
// old report table dropped once `companytext` holds rows.
void bedrijfsteksten_overnemen(Db& db, const std::map<std::string, std::string>& brontabellen, Json& fouten,
                               Json& kolommen_weg);

void herstelscript_uitvoeren(Db& db, Json& fouten);

// Fails only when the embedded rows cannot be read.
Uitkomst<void> standaardrijen_toepassen(Db& db, Json& fouten);

// Replays every listed fix the database has not recorded yet. Fails when `appfixes` cannot be
// read, the list cannot be read, or a done fix cannot be recorded.
Uitkomst<void> appfixes_naspelen(Db& db, Json& fouten, Json& uitgevoerd, Json& open);

}  // namespace vz
