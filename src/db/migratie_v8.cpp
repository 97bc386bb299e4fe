/*
 * Fails with a constant message; the result does not depend on the database.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v8(Db&) {
    return fout("Stap naar versie 8 is nog niet gebouwd");
}

}  // namespace vz
