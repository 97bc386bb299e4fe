// Step 20 -> 21: the former default document colour becomes the current one.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v21(Db& db) {
    auto n = stap::wijzig(db, "Standaardkleur: ", "UPDATE opmaak SET Kleur = '#1f5ea8' WHERE lower(Kleur) = '#0f766e'");
    if (!n) return fout(n.error());
    if (auto r = stap::versie(db, 21, "Standaardkleur (versie): "); !r) return fout(r.error());
    return Json{{"versie", 21}, {"blauw", *n}};
}

}  // namespace vz
