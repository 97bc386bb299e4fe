/*
 * An error naming version 35 is the sole result; nothing is written.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v35(Db&) {
    return fout("Stap naar versie 35 is nog niet gebouwd");
}

}  // namespace vz
