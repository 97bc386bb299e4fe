/*
 * Gives the caller a failure naming version 13, never a Stapverslag.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v13(Db&) {
    return fout("Stap naar versie 13 is nog niet gebouwd");
}

}  // namespace vz
