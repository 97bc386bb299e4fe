// Step 19 -> 20: payment methods.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

// The partial index covers just the rows with IsStandaard = 1, so there can be one default at
// most, while the number of other rows is free.
constexpr std::string_view BETAALWIJZEN_V20 = R"(
CREATE TABLE IF NOT EXISTS betaalwijzen (
  ID INTEGER PRIMARY KEY,
  Naam TEXT NOT NULL UNIQUE COLLATE NOCASE CHECK (Naam = trim(Naam) AND Naam <> '' AND length(Naam) <= 50),
  IsStandaard INTEGER NOT NULL DEFAULT 0 CHECK (IsStandaard IN (0, 1))
) STRICT;
CREATE UNIQUE INDEX IF NOT EXISTS betaalwijzen_standaard ON betaalwijzen (IsStandaard) WHERE IsStandaard = 1;)";

Uitkomst<Stapverslag> migratie_v20(Db& db) {
    const std::string L = "Betaalwijzen: ";
    if (auto r = stap::batch(db, BETAALWIJZEN_V20, L); !r) return fout(r.error());
    auto oud = stap::tabel(db, L, "cardpaymentmethods");
    if (!oud) return fout(oud.error());
    // Names are inserted in UniquePK order and a conflict is ignored, so of "Pin" and "PIN" the
    // first spelling stays. The UPDATE compares through the NOCASE of Naam, so a default flag on
    // "PIN" still reaches "Pin". If no old row is marked as default, the subquery is NULL and no
    // method becomes the default.
    if (*oud) {
        db.cache_legen();
        // substr counts characters; the trim after the cut keeps a name that ended in a blank valid.
        if (auto r = stap::batch(db, R"(
INSERT INTO betaalwijzen (Naam)
SELECT trim(substr(trim(PaymentMethod), 1, 50)) FROM cardpaymentmethods
 WHERE trim(IFNULL(PaymentMethod, '')) <> ''
 ORDER BY UniquePK
ON CONFLICT (Naam) DO NOTHING;
UPDATE betaalwijzen SET IsStandaard = 1
 WHERE Naam = (SELECT trim(substr(trim(PaymentMethod), 1, 50)) FROM cardpaymentmethods
                WHERE (IsDefault IN (1, -1, '1', '-1') OR lower(CAST(IsDefault AS TEXT)) IN ('true', 't'))
                  AND trim(IFNULL(PaymentMethod, '')) <> '' ORDER BY UniquePK LIMIT 1);
DROP TABLE cardpaymentmethods;)",
                                 L);
            !r)
            return fout(r.error());
    }
    auto n = stap::getal(db, L, "SELECT COUNT(*) FROM betaalwijzen");
    if (!n) return fout(n.error());
    // Reached with an empty table when there was no old table or it held blank names alone; the
    // three standard methods then make sure there is something to choose.
    if (*n == 0)
        if (auto r = stap::batch(db,
                                 "INSERT INTO betaalwijzen (Naam, IsStandaard) VALUES ('Bank', 1), ('Pin', 0), ('Kas', 0)",
                                 L);
            !r)
            return fout(r.error());
    if (auto r = stap::versie(db, 20, "Betaalwijzen (versie): "); !r) return fout(r.error());
    Json lijst = Json::array();
    auto s = db.prepare("SELECT Naam, IsStandaard FROM betaalwijzen ORDER BY ID");
    if (!s) return fout(L + s.error());
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(L + r.error());
        if (!*r) break;
        // The report lists names in ID order, for example "Bank (standaard)", "Pin", "Kas".
        lijst.push_back(s->tekst(0) + (s->geheel(1) == 1 ? " (standaard)" : ""));
    }
    return Json{{"versie", 20}, {"betaalwijzen", lijst}};
}

}  // namespace vz
