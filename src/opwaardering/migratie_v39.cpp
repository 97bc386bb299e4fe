// Step 38 -> 39: the list of document languages is never empty.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

// Fills `reportuserlanguage` with three languages, but only when the table exists and has no rows;
// then the version becomes 39. The report gives the number of rows added, so 0 means nothing was
// needed.
Uitkomst<Stapverslag> migratie_v39(Db& db) {
    const std::string L = "Talen van de factuur (";
    std::int64_t talen = 0;
    auto heeft_reportuserlanguage = stap::tabel(db, L + "tabellen): ", "reportuserlanguage");
    if (!heeft_reportuserlanguage) return fout(heeft_reportuserlanguage.error());
    if (*heeft_reportuserlanguage) {
        // The comparison makes SQLite return 1 for an empty table and 0 otherwise.
        auto leeg = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) = 0 FROM reportuserlanguage");
        if (!leeg) return fout(leeg.error());
        if (*leeg) {
            // Fixed IDs cannot clash here, since the table is empty.
            auto n = stap::wijzig(db, L + "vullen): ",
                                  "INSERT INTO reportuserlanguage (ID, Language) "
                                  "VALUES (1, 'Nederlands'), (2, 'Engels'), (3, 'Duits')");
            if (!n) return fout(n.error());
            talen = *n;
        }
    }
    if (auto r = stap::versie(db, 39, L + "versie): "); !r) return fout(r.error());
    return Json{{"versie", 39}, {"talen", talen}};
}

}  // namespace vz
