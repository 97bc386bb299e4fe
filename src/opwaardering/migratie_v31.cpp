// Step 30 -> 31: the label module makes its sheets and settings.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"
#include "opwaardering/etiketten_v31.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v31(Db& db) {
    if (auto r = etiketvellen_v31(db); !r) return fout(r.error());
    if (auto r = stap::versie(db, 31, "Etiketten (versie): "); !r) return fout(r.error());
    auto n = stap::getal(db, "", "SELECT COUNT(*) FROM etiketvellen");
    return Json{{"stap", "etiketten"}, {"vellen", n ? *n : 0}};
}

}  // namespace vz
