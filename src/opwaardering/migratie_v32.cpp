// Step 31 -> 32: the web-shop tables, and the older web-shop link's data moved into them.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"
#include "opwaardering/woo_v32.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v32(Db& db) {
    auto verslag = woo_tabellen_v32(db);
    if (!verslag) return fout(verslag.error());
    if (auto r = stap::versie(db, 32, "WooCommerce (versie): "); !r) return fout(r.error());
    return *verslag;
}

}  // namespace vz
