// The receivables and the payments reports. Each starts with rapport_kop and answers the
// common keys plus its own. Nothing here writes.
#pragma once

#include <string_view>

#include "db/db.h"

namespace vz {

// The receivables as at the database's local today, or as at `peildatum` ("%Y-%m-%d").
Uitkomst<Json> rapport_debiteuren(Db& db, const Json& args);
Uitkomst<Json> rapport_debiteuren_op(Db& db, const Json& args, std::string_view peildatum);
Uitkomst<Json> rapport_betalingen(Db& db, const Json& args);

}  // namespace vz
