/*
 * Hands back an error for version 19 and leaves the schema alone.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v19(Db&) {
    return fout("Stap naar versie 19 is nog niet gebouwd");
}

}  // namespace vz
