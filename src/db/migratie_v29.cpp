/*
 * Signals failure for version 29 through Uitkomst, without opening a statement.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v29(Db&) {
    return fout("Stap naar versie 29 is nog niet gebouwd");
}

}  // namespace vz
