// Step 23 -> 24: bank transactions and the list of counter-accounts to ignore.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

// Creates the tables for bank transactions and ignored accounts, copies camtentries and
// camtibanignore into them, and drops each source once its rows are over. Both copies clean the
// values in SQL and let INSERT OR IGNORE skip rows that break a constraint, so the sort order
// decides which duplicate survives. The counts in the report are rows really inserted, not rows
// read. The version is raised only after both copies have succeeded.
Uitkomst<Stapverslag> migratie_v24(Db& db) {
    const std::string L = "Bank: ";
    // BetalingID has no foreign key; the trigger does that work instead. Deleting a payment puts
    // its transaction back to 'nieuw' and clears the document as well, which a plain SET NULL on
    // one column would not do. The index on BetalingID serves that lookup.
    if (auto r = stap::batch(db, R"(
CREATE TABLE IF NOT EXISTS banktransacties (
  ID INTEGER PRIMARY KEY,
  Referentie TEXT NOT NULL UNIQUE CHECK (Referentie <> ''),
  Rekening TEXT NOT NULL DEFAULT '',
  Datum TEXT NOT NULL CHECK (date(Datum) = Datum),
  Bedrag REAL NOT NULL,
  Valuta TEXT NOT NULL DEFAULT 'EUR',
  Naam TEXT NOT NULL DEFAULT '',
  Iban TEXT NOT NULL DEFAULT '',
  Bic TEXT NOT NULL DEFAULT '',
  Omschrijving TEXT NOT NULL DEFAULT '',
  Status TEXT NOT NULL DEFAULT 'nieuw' CHECK (Status IN ('nieuw', 'verwerkt', 'genegeerd')),
  CardsHandle INTEGER REFERENCES cards (CardsHandle) ON DELETE SET NULL,
  BetalingID INTEGER,
  UitgaveID INTEGER REFERENCES uitgaven (ID) ON DELETE SET NULL,
  OpgehaaldOp TEXT
) STRICT;
CREATE INDEX IF NOT EXISTS banktransacties_datum ON banktransacties (Datum);
CREATE INDEX IF NOT EXISTS banktransacties_document ON banktransacties (CardsHandle);
CREATE INDEX IF NOT EXISTS banktransacties_iban ON banktransacties (Iban);
CREATE INDEX IF NOT EXISTS banktransacties_betaling ON banktransacties (BetalingID);
CREATE TABLE IF NOT EXISTS bankibannegeren (
  Iban TEXT PRIMARY KEY CHECK (Iban <> '' AND Iban = upper(replace(Iban, ' ', ''))),
  Naam TEXT NOT NULL DEFAULT ''
) STRICT;
CREATE TRIGGER IF NOT EXISTS banktransacties_betaling_weg AFTER DELETE ON cardpayments BEGIN
  UPDATE banktransacties SET Status = 'nieuw', CardsHandle = NULL, BetalingID = NULL WHERE BetalingID = OLD.UniquePK;
END;)",
                             L);
        !r)
        return fout(r.error());

    std::int64_t transacties = 0, negeren = 0;
    auto heeft_camtentries = stap::tabel(db, L, "camtentries");
    if (!heeft_camtentries) return fout(heeft_camtentries.error());
    if (*heeft_camtentries) {
        auto heeft_uitgaven = stap::tabel(db, L, "uitgaven");
        if (!heeft_uitgaven) return fout(heeft_uitgaven.error());
        // The subquery may only be used when uitgaven exists, because SQLite cannot prepare a
        // statement that names a missing table. An ID without a matching row also gives NULL.
        std::string uitgave = *heeft_uitgaven
                                  ? "(SELECT u.ID FROM uitgaven u WHERE u.ID = e.PaymentMasterID)"
                                  : "NULL";
        // Newest first, so for a repeated reference the row with the highest UniquePK stays. Rows
        // without a reference or a readable date from 1900 on are left out, and a text date must
        // also read the same with and without '+0 days'. RegelStatus 0 and 2 become 'verwerkt', 3
        // 'genegeerd', anything else, NULL included, 'nieuw'.
        auto n = stap::wijzig(db, L, fmt::format(R"(
INSERT OR IGNORE INTO banktransacties (Referentie, Rekening, Datum, Bedrag, Valuta, Naam, Iban, Bic, Omschrijving, Status,
                                       CardsHandle, UitgaveID)
SELECT trim(e.ReferenceStr), upper(replace(trim(IFNULL(e.AccountIBAN, '')), ' ', '')), date(e.BookingDate, '+0 days'),
       IFNULL(CAST(e.AmountValue AS REAL), 0),
       CASE WHEN upper(trim(IFNULL(e.AmountCurrency, ''))) = '' THEN 'EUR' ELSE upper(trim(e.AmountCurrency)) END,
       trim(IFNULL(e.Naam, '')), upper(replace(trim(IFNULL(e.IBAN, '')), ' ', '')), trim(IFNULL(e.BIC, '')),
       trim(IFNULL(e.Omschrijving, '')),
       CASE WHEN e.RegelStatus IN (0, 2) THEN 'verwerkt' WHEN e.RegelStatus = 3 THEN 'genegeerd' ELSE 'nieuw' END,
       (SELECT c.CardsHandle FROM cards c WHERE c.CardsHandle = e.CardsHandle), {}
  FROM camtentries e
 WHERE trim(IFNULL(e.ReferenceStr, '')) <> '' AND date(e.BookingDate, '+0 days') IS NOT NULL AND date(e.BookingDate, '+0 days') >= '1900'
   AND (typeof(e.BookingDate) <> 'text' OR date(e.BookingDate, '+0 days') = date(e.BookingDate))
 ORDER BY e.UniquePK DESC)",
                                                 uitgave));
        if (!n) return fout(n.error());
        transacties = *n;
        db.cache_legen();
        if (auto r = stap::batch(db, "DROP TABLE camtentries", L); !r) return fout(r.error());
    }
    auto heeft_camtibanignore = stap::tabel(db, L, "camtibanignore");
    if (!heeft_camtibanignore) return fout(heeft_camtibanignore.error());
    if (*heeft_camtibanignore) {
        // Here the lowest UniquePK wins, the reverse of the transactions. Upper case without
        // spaces is what the CHECK on Iban demands: ' nl00 test ' is stored as 'NL00TEST'.
        auto n = stap::wijzig(db, L, R"(
INSERT OR IGNORE INTO bankibannegeren (Iban, Naam)
SELECT upper(replace(trim(IBAN), ' ', '')), trim(IFNULL(Naam, '')) FROM camtibanignore
 WHERE trim(IFNULL(IBAN, '')) <> '' ORDER BY UniquePK)");
        if (!n) return fout(n.error());
        negeren = *n;
        db.cache_legen();
        if (auto r = stap::batch(db, "DROP TABLE camtibanignore", L); !r) return fout(r.error());
    }
    if (auto r = stap::versie(db, 24, "Bank (versie): "); !r) return fout(r.error());
    return Json{{"versie", 24}, {"banktransacties", transacties}, {"ibanNegeren", negeren}};
}

}  // namespace vz
