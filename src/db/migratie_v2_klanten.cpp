/*
 * Fails with a text that names the function itself, not a version number.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v2_klanten(Db&) {
    return fout("Stap migratie_v2_klanten is nog niet gebouwd");
}

}  // namespace vz
