// The direct commands that choose the database file: database_nieuw (start afresh where the
// missing database was, or at the offered place), import_bronnen (what the takeover dialog
// lists first) and import_gebruik (switch to another database of this program). The choice
// is `database.json` in the data folder, read once at start: each successful choice
// restarts the program. Nothing here opens, closes or replaces the database in use.
//
// database.json is {"pad", "vorige"}, indented by two blanks, keys in alphabetical order,
// replaced whole through a synced temporary file, so a kill mid-write never makes the next
// start fall back to the default database.
#pragma once

#include <optional>
#include <string>

#include "kern/uitkomst.h"
#include "platform/direct.h"

namespace vz {

// The takeover sources less every record whose `pad` resolves to the same file as
// `huidig` (links and "./" followed); all of them when `huidig` cannot be resolved.
Json bronnen_zonder_huidig(const Json& bronnen, const std::optional<std::string>& huidig);

void registreer_direct_databasekeuze(DirectRegister& r);

}  // namespace vz
