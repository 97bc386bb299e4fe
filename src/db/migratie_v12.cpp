/*
 * Answers a call for version 12 with an error, before any SQL runs.
 */
#include "db/migratie.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v12(Db&) {
    return fout("Stap naar versie 12 is nog niet gebouwd");
}

}  // namespace vz
