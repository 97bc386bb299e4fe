// Step 37 -> 38: the users' e-mail address.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

// Adds the column Email to `gebruikers` when the table exists and lacks it, then raises the
// version to 38. A missing table or an existing column is no error, and the version is raised all
// the same.
Uitkomst<Stapverslag> migratie_gebruikers_email(Db& db) {
    const std::string L = "E-mailadres bij gebruikers (kolom): ";
    auto heeft_gebruikers = stap::tabel(db, L, "gebruikers");
    if (!heeft_gebruikers) return fout(heeft_gebruikers.error());
    if (*heeft_gebruikers) {
        auto k = stap::kolom(db, "gebruikers", "Email");
        if (!k) return fout(L + k.error());
        if (!*k) {
            db.cache_legen();
            // SQLite accepts a NOT NULL column on a filled table only with a non-NULL default; ''
            // also meets the CHECK.
            if (auto r = stap::batch(db,
                                     "ALTER TABLE gebruikers ADD COLUMN Email TEXT NOT NULL DEFAULT '' "
                                     "CHECK (Email = trim(Email) AND length(Email) <= 250)",
                                     L);
                !r)
                return fout(r.error());
        }
    }
    if (auto r = stap::versie(db, 38, "E-mailadres bij gebruikers (versie): "); !r) return fout(r.error());
    return Json{{"versie", 38}};
}

}  // namespace vz
