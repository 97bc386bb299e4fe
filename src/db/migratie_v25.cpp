/*
 * Ends the step to version 25 with a failure, the database unchanged.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v25(Db&) {
    return fout("Stap naar versie 25 is nog niet gebouwd");
}

}  // namespace vz
