/*
 * Returns a fixed error at once, without touching the database it receives.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v37(Db&) {
    return fout("Stap migratie_v37 is nog niet gebouwd");
}

}  // namespace vz
