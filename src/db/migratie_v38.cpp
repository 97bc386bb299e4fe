/*
 * Returns an error naming version 38; the unnamed database argument stays untouched.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_gebruikers_email(Db&) {
    return fout("Stap naar versie 38 is nog niet gebouwd");
}

}  // namespace vz
