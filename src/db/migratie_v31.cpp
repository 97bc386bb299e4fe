/*
 * Lets the step to version 31 fail before any row is read.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v31(Db&) {
    return fout("Stap naar versie 31 is nog niet gebouwd");
}

}  // namespace vz
