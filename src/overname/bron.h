// A legacy source is a file from outside: whatever its schema holds must not run functions of
// ours from its views or triggers, and a damaged file must fail with an error instead of being
// read past its pages. Every SQLite source the takeover reads goes through these two.
#pragma once

#include <string>

#include "db/db.h"

namespace vz {

// Attaches the source file at `pad` to `db` as schema "b", the connection hardened first.
Uitkomst<void> bron_koppelen(Db& db, const std::string& pad);

// Once nothing reads the source any more: the connection's own schema is trusted again, so
// that the upgrade steps may create and use views and checks with functions such as
// json_valid() (SQLite counts those as unsafe in an untrusted schema).
Uitkomst<void> eigen_schema_vertrouwen(Db& db);

// Opens the source file at `pad` on a connection of its own (read-only), hardened the same way.
Uitkomst<Db> bron_openen(const std::string& pad);

}  // namespace vz
