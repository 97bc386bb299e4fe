/*
 * Returns an error carrying the function's own name; the database stays untouched.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v3(Db&) {
    return fout("Stap migratie_v3 is nog niet gebouwd");
}

}  // namespace vz
