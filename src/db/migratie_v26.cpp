/*
 * Passes an error text for version 26 to the caller, nothing more.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v26(Db&) {
    return fout("Stap naar versie 26 is nog niet gebouwd");
}

}  // namespace vz
