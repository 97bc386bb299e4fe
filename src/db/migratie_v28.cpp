/*
 * Turns down the step to version 28, whatever state the database is in.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v28(Db&) {
    return fout("Stap naar versie 28 is nog niet gebouwd");
}

}  // namespace vz
