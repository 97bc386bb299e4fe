// Step 5 -> 6: the user's own document templates.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

// Adds an empty table and then raises the schema version to 6, stopping at the first error. Names
// are unique regardless of ASCII case, so 'Factuur' and 'FACTUUR' clash, and a name of spaces
// alone is refused.
Uitkomst<Stapverslag> migratie_v6(Db& db) {
    if (auto r = stap::batch(db, R"(
CREATE TABLE sjabloon (
  SjabloonID INTEGER PRIMARY KEY,
  Naam TEXT NOT NULL UNIQUE COLLATE NOCASE CHECK (trim(Naam) <> '' AND length(Naam) <= 60),
  Basis TEXT NOT NULL CHECK (Basis <> ''),
  Html TEXT NOT NULL CHECK (Html <> ''),
  Gewijzigd TEXT NOT NULL
) STRICT;)",
                             "Eigen sjablonen (nieuwe tabel): ");
        !r)
        return fout(r.error());
    if (auto r = stap::versie(db, 6, "Eigen sjablonen (versie): "); !r) return fout(r.error());
    return Json{{"versie", 6}};
}

}  // namespace vz
