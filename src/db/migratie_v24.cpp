/*
 * The step to version 24 fails unconditionally and runs no statement.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v24(Db&) {
    return fout("Stap naar versie 24 is nog niet gebouwd");
}

}  // namespace vz
