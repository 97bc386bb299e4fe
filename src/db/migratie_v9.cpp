/*
 * Ends in an error result on every call, with no statement run first.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v9(Db&) {
    return fout("Stap migratie_v9 is nog niet gebouwd");
}

}  // namespace vz
