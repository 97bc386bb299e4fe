/*
 * Stops an upgrade to version 14 with an error; the connection goes unused.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v14(Db&) {
    return fout("Stap naar versie 14 is nog niet gebouwd");
}

}  // namespace vz
