/*
 * Answers every call with the same error and leaves the database as it was.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v5(Db&) {
    return fout("Stap naar versie 5 is nog niet gebouwd");
}

}  // namespace vz
