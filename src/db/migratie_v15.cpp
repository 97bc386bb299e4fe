/*
 * Reports failure for the step to version 15 without reading the database.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v15(Db&) {
    return fout("Stap naar versie 15 is nog niet gebouwd");
}

}  // namespace vz
