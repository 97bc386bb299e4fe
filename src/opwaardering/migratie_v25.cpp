// Step 24 -> 25: the Peppol settings per company and the Peppol inbox.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

// Creates the Peppol settings per company and the inbox, then moves the rows of peppolcompany into
// the settings and drops that table. A company gets at most one row, with a fresh random SleutelID
// and its old key, if any, in SleutelUitVeldorix. The version is raised after the copy, and the
// report gives the number of keys held there.
Uitkomst<Stapverslag> migratie_v25(Db& db) {
    const std::string L = "PEPPOL: ";
    // An inbox that already exists is left as it is. Settings disappear with their company through
    // the cascade, but CompanyID in the inbox has no reference, so received messages stay.
    if (auto r = stap::batch(db, R"(
CREATE TABLE IF NOT EXISTS peppol (
  CompanyID INTEGER PRIMARY KEY REFERENCES company (CompanyID) ON DELETE CASCADE,
  SleutelID TEXT NOT NULL CHECK (length(SleutelID) >= 16),
  GecontroleerdBtw TEXT NOT NULL DEFAULT '',
  SleutelUitVeldorix TEXT
) STRICT;
CREATE TABLE IF NOT EXISTS peppolinbox (
  UniquePK INTEGER PRIMARY KEY AUTOINCREMENT,
  CompanyID INTEGER NOT NULL,
  MessageID varchar(150) NOT NULL,
  Sender varchar(80) NOT NULL,
  OntvangenDatum DATETIME NOT NULL,
  DocType varchar(30) NOT NULL,
  FactuurNummer varchar(80) NOT NULL,
  FactuurDatum DATETIME DEFAULT NULL,
  VervalDatum DATETIME DEFAULT NULL,
  LeverancierNaam varchar(255) NOT NULL,
  LeverancierBtwNummer varchar(50) NOT NULL,
  Valuta varchar(10) NOT NULL,
  TotaalExclBTW decimal(13,4) NOT NULL,
  TotaalInclBTW decimal(13,4) NOT NULL,
  TeBetalen decimal(13,4) NOT NULL,
  Iban varchar(50) NOT NULL,
  BetalingsKenmerk varchar(140) NOT NULL,
  HasPDF boolean NOT NULL,
  IsBetaald boolean NOT NULL,
  BetaaldDatum DATETIME DEFAULT NULL,
  IsConfirmed boolean NOT NULL,
  PaymentMasterID INTEGER NOT NULL,
  XmlContent BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS peppolinbox_companyid ON peppolinbox (CompanyID);
CREATE INDEX IF NOT EXISTS peppolinbox_messageid ON peppolinbox (MessageID);)",
                             L);
        !r)
        return fout(r.error());
    std::int64_t sleutels = 0;
    auto oud = stap::tabel(db, L, "peppolcompany");
    if (!oud) return fout(oud.error());
    if (*oud) {
        // The sort order picks the row per company, since later ones hit the primary key and are
        // ignored. Rows with a key come first, then the highest UniquePK: an older row with a key
        // beats a newer one without. Rows of companies that no longer exist are skipped.
        auto n = stap::wijzig(db, L, R"(
INSERT OR IGNORE INTO peppol (CompanyID, SleutelID, GecontroleerdBtw, SleutelUitVeldorix)
SELECT pc.CompanyID, lower(hex(randomblob(16))), trim(IFNULL(pc.ValidatedBtwNummer, '')),
       NULLIF(trim(IFNULL(pc.ApiKey, '')), '')
  FROM peppolcompany pc
 WHERE pc.CompanyID IN (SELECT CompanyID FROM company)
 ORDER BY CASE WHEN trim(IFNULL(pc.ApiKey, '')) <> '' THEN 0 ELSE 1 END, pc.UniquePK DESC)");
        if (!n) return fout(n.error());
        // Counts the keys rather than using the insert count, because companies without a key are
        // copied too.
        auto k = stap::getal(db, L, "SELECT COUNT(*) FROM peppol WHERE SleutelUitVeldorix IS NOT NULL");
        if (!k) return fout(k.error());
        sleutels = *k;
        db.cache_legen();
        if (auto r = stap::batch(db, "DROP TABLE peppolcompany", L); !r) return fout(r.error());
    }
    if (auto r = stap::versie(db, 25, "PEPPOL (versie): "); !r) return fout(r.error());
    return Json{{"stap", "peppol"}, {"sleutels", sleutels}};
}

}  // namespace vz
