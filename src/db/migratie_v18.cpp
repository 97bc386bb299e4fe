/*
 * A call for version 18 fails every time, whatever the database holds.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v18(Db&) {
    return fout("Stap naar versie 18 is nog niet gebouwd");
}

}  // namespace vz
