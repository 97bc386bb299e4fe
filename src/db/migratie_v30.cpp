/*
 * The step to version 30 gives an error and does no work on the database.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v30(Db&) {
    return fout("Stap naar versie 30 is nog niet gebouwd");
}

}  // namespace vz
