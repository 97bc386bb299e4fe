/*
 * Every call for version 32 comes back as an error, without side effects.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v32(Db&) {
    return fout("Stap naar versie 32 is nog niet gebouwd");
}

}  // namespace vz
