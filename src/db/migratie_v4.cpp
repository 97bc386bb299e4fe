/*
 * Yields only an error result, so a caller never gets a Stapverslag.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v4(Db&) {
    return fout("Stap migratie_v4 is nog niet gebouwd");
}

}  // namespace vz
