/*
 * Fails the step to version 20 before touching any table.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v20(Db&) {
    return fout("Stap naar versie 20 is nog niet gebouwd");
}

}  // namespace vz
