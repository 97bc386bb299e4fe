/*
 * Hands back an error text for version 6 without reading or writing the database.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v6(Db&) {
    return fout("Stap naar versie 6 is nog niet gebouwd");
}

}  // namespace vz
