/*
 * The caller gets an error naming version 21, and no data changes.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v21(Db&) {
    return fout("Stap naar versie 21 is nog niet gebouwd");
}

}  // namespace vz
