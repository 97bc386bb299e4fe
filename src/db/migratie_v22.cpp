/*
 * Refuses the step to version 22 without using the connection it receives.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v22(Db&) {
    return fout("Stap naar versie 22 is nog niet gebouwd");
}

}  // namespace vz
