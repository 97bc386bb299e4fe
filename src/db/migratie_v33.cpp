/*
 * Produces a failure for version 33 and leaves the connection unused.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v33(Db&) {
    return fout("Stap naar versie 33 is nog niet gebouwd");
}

}  // namespace vz
