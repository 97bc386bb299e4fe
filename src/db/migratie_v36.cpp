/*
 * Rejects the step to version 36 with an error, making no schema change.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v36(Db&) {
    return fout("Stap naar versie 36 is nog niet gebouwd");
}

}  // namespace vz
