/*
 * Returns only a failure for version 17; its connection parameter stays unnamed.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v17(Db&) {
    return fout("Stap naar versie 17 is nog niet gebouwd");
}

}  // namespace vz
