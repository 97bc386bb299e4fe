// Making a new, empty database: the same road as a takeover from an empty source, so a new
// file and a taken-over file have exactly the same structure and built-in rows.
#pragma once

#include <string>

#include "kern/uitkomst.h"

namespace vz {

// Makes a database at `pad` (which must not exist yet) at the newest schema version.
// Gives the report of the takeover, or a message.
Uitkomst<Json> database_nieuw_maken(const std::string& pad);
// What a stopped build left beside the finished database `pad`: its ".nieuw" name when that
// is a second link to the file.
void nieuw_restant_opruimen(const std::string& pad);

}  // namespace vz
