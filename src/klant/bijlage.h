// Customer attachments (`klantbijlagen`). A file arrives as a name and standard Base64 text
// and passes the shared checks of kern/upload.h before it is stored.
//
// Names are unique per customer without regard to letter case (the table's key); reading and
// deleting compare exactly, replacing compares without case and takes the new spelling.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/upload.h"
#include "kern/uitkomst.h"

namespace vz {

// [{naam, grootte}] sorted by name without regard to case.
Uitkomst<Json> bijlagen(Db& db, std::int64_t klant_id);
// The stored bytes of one attachment (exact name).
Uitkomst<std::vector<std::uint8_t>> bijlage_inhoud(Db& db, std::int64_t klant_id, std::string_view naam);
// {naam, data} with the content in Base64.
Uitkomst<Json> bijlage_get(Db& db, std::int64_t klant_id, std::string_view naam);
// {naam, vervangen}.
Uitkomst<Json> bijlage_toevoegen(Db& db, std::int64_t klant_id, std::string_view naam, std::string_view data);
// {gewist}.
Uitkomst<Json> bijlage_wissen(Db& db, std::int64_t klant_id, std::string_view naam);

}  // namespace vz
