/*
 * Yields an error in place of a Stapverslag for version 23.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v23(Db&) {
    return fout("Stap naar versie 23 is nog niet gebouwd");
}

}  // namespace vz
