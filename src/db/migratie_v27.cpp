/*
 * No SQL runs for version 27: the call returns a failure directly.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v27(Db&) {
    return fout("Stap naar versie 27 is nog niet gebouwd");
}

}  // namespace vz
