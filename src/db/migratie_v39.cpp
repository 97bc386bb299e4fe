/*
 * Reports failure through the result value, before any database work happens.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v39(Db&) {
    return fout("Stap naar versie 39 is nog niet gebouwd");
}

}  // namespace vz
