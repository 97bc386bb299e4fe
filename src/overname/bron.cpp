#include "overname/bron.h"

#include <sqlite3.h>

namespace vz {

namespace {

// trusted_schema off: views and triggers of any attached file may call only harmless functions;
// defensive: no SQL can write the schema or the file behind SQLite's back; cell_size_check:
// a damaged page gives SQLITE_CORRUPT instead of being read. The settings hold for the whole
// connection, so also for the target that the source is attached to.
Uitkomst<void> verbinding_harden(Db& db) {
    if (sqlite3_db_config(db.ruw(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
        sqlite3_db_config(db.ruw(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK)
        return fout(sqlite3_errmsg(db.ruw()));
    return db.exec("PRAGMA trusted_schema=OFF; PRAGMA cell_size_check=ON;");
}

}  // namespace

Uitkomst<void> bron_koppelen(Db& db, const std::string& pad) {
    if (auto r = verbinding_harden(db); !r) return r;
    if (auto r = db.uitvoeren("ATTACH DATABASE ?1 AS b", pad); !r) return r;
    // The source's pages are read through the page cache, never mapped: a file changed or cut
    // off under us then gives an I/O error instead of a fault.
    return db.exec("PRAGMA b.mmap_size=0;");
}

Uitkomst<void> eigen_schema_vertrouwen(Db& db) {
    if (sqlite3_db_config(db.ruw(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 1, nullptr) != SQLITE_OK)
        return fout(sqlite3_errmsg(db.ruw()));
    return db.exec("PRAGMA trusted_schema=ON;");
}

Uitkomst<Db> bron_openen(const std::string& pad) {
    auto db = Db::openen(pad, SQLITE_OPEN_READONLY);
    if (!db) return fout(db.error());
    if (auto r = verbinding_harden(*db); !r) return fout(r.error());
    if (auto r = db->exec("PRAGMA mmap_size=0;"); !r) return fout(r.error());
    return std::move(*db);
}

}  // namespace vz
