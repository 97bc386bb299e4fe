/*
 * Fails the step to version 10 at once, leaving the database untouched.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v10(Db&) {
    return fout("Stap naar versie 10 is nog niet gebouwd");
}

}  // namespace vz
