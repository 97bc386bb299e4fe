/*
 * The step to version 11 returns an error and changes no data.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v11(Db&) {
    return fout("Stap naar versie 11 is nog niet gebouwd");
}

}  // namespace vz
