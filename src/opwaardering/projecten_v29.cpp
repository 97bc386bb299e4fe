/*
 * Brings a database to the project layout of step 29 without redoing work that is already there.
 * It first asks whether projecten exists and has the Code column, then adds that column where
 * needed, and last runs the IF NOT EXISTS script for projectonderdelen. A failing call ends the
 * function at once, with its error text wrapped by projectfout.
 */
#include "opwaardering/projecten_v29.h"

#include "db/hulp.h"
#include "kern/taal.h"

namespace vz {

namespace {

Uitkomst<void> projectfout(const std::string& e) {
    return fout(std::string(tekst({"Projecten", "Projects", "Projekte"})) + ": " + e);
}

// The four last checks ban the ids of the other kinds but do not demand the matching one. So a row
// with Soort 'product' may have ProductID NULL, which ON DELETE SET NULL needs: a stricter check
// would block the deletion of the product.
constexpr std::string_view ONDERDELEN = R"(
CREATE TABLE IF NOT EXISTS projectonderdelen (
  ID INTEGER PRIMARY KEY,
  ProjectID INTEGER NOT NULL REFERENCES projecten (ID) ON DELETE CASCADE,
  Volgorde INTEGER NOT NULL DEFAULT 0,
  Naam TEXT NOT NULL CHECK (trim(Naam) <> '' AND length(Naam) <= 100),
  Soort TEXT NOT NULL DEFAULT 'alles' CHECK (Soort IN ('alles', 'product', 'productgroep', 'kostenplaats')),
  ProductID INTEGER REFERENCES producten (ProductID) ON DELETE SET NULL,
  ProductgroepID INTEGER REFERENCES productgroepen (ID) ON DELETE SET NULL,
  KostenplaatsID INTEGER REFERENCES kostenplaatsen (ID) ON DELETE SET NULL,
  BudgetBedrag REAL CHECK (BudgetBedrag IS NULL OR BudgetBedrag >= 0),
  BudgetUren REAL CHECK (BudgetUren IS NULL OR BudgetUren >= 0),
  BudgetAantal REAL CHECK (BudgetAantal IS NULL OR BudgetAantal >= 0),
  BudgetKosten REAL CHECK (BudgetKosten IS NULL OR BudgetKosten >= 0),
  VanDatum TEXT CHECK (VanDatum IS NULL OR date(VanDatum) = VanDatum),
  TotDatum TEXT CHECK (TotDatum IS NULL OR (date(TotDatum) = TotDatum AND (VanDatum IS NULL OR TotDatum >= VanDatum))),
  WaarschuwingPct INTEGER NOT NULL DEFAULT 80 CHECK (WaarschuwingPct BETWEEN 0 AND 100),
  Opmerking TEXT NOT NULL DEFAULT '' CHECK (length(Opmerking) <= 255),
  AangemaaktOp TEXT NOT NULL CHECK (date(AangemaaktOp) IS NOT NULL),
  CHECK (Soort <> 'product' OR (ProductgroepID IS NULL AND KostenplaatsID IS NULL)),
  CHECK (Soort <> 'productgroep' OR (ProductID IS NULL AND KostenplaatsID IS NULL)),
  CHECK (Soort <> 'kostenplaats' OR (ProductID IS NULL AND ProductgroepID IS NULL)),
  CHECK (Soort <> 'alles' OR (ProductID IS NULL AND ProductgroepID IS NULL AND KostenplaatsID IS NULL))
) STRICT;
CREATE INDEX IF NOT EXISTS projectonderdelen_project ON projectonderdelen (ProjectID, Volgorde);
)";

}  // namespace

Uitkomst<void> projecten_tabellen_v29(Db& db) {
    bool tabel = false, code = false;
    {
        auto r = tabel_bestaat(db, "projecten");
        if (!r) return projectfout(r.error());
        tabel = *r;
    }
    if (tabel) {
        auto s = db.prepare("SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2");
        if (!s) return projectfout(s.error());
        s->binden("projecten", "Code");
        auto r = s->stap();
        if (!r) return projectfout(r.error());
        code = *r && s->geheel(0) > 0;
    }
    db.cache_legen();
    // Without projecten the ALTER is skipped, and the script below still works because SQLite
    // accepts REFERENCES to an absent table. NOT NULL on an added column requires a default that
    // isn't NULL.
    if (tabel && !code)
        if (auto r = db.exec("ALTER TABLE projecten ADD COLUMN Code TEXT NOT NULL DEFAULT '' CHECK (length(Code) <= 30)");
            !r)
            return projectfout(r.error());
    if (auto r = db.exec(ONDERDELEN); !r) return projectfout(r.error());
    return gelukt();
}

}  // namespace vz
