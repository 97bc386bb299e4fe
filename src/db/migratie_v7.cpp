/*
 * Gives the caller an error instead of a Stapverslag, whatever database is passed.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v7(Db&) {
    return fout("Stap migratie_v7 is nog niet gebouwd");
}

}  // namespace vz
