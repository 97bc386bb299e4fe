// Step 18 -> 19: every product table is there; the report counts the calculator rows.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"
#include "opwaardering/producten_v16.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v19(Db& db) {
    if (auto r = productsets_tabellen_v16(db); !r) return fout(r.error());
    if (auto r = stap::versie(db, 19, "Prijscalculator (versie): "); !r) return fout(r.error());
    auto n = stap::getal(db, "Prijscalculator: ", "SELECT COUNT(*) FROM productcalculator");
    if (!n) return fout(n.error());
    return Json{{"versie", 19}, {"calculator", *n}};
}

}  // namespace vz
