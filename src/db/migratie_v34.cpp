/*
 * Fails the step to version 34, so its caller receives no Stapverslag.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v34(Db&) {
    return fout("Stap naar versie 34 is nog niet gebouwd");
}

}  // namespace vz
