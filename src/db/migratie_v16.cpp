/*
 * The step to version 16 ends in an error text, with nothing written.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v16(Db&) {
    return fout("Stap naar versie 16 is nog niet gebouwd");
}

}  // namespace vz
