// Step 29 -> 30: the tables of the bulk e-mail.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

// Creates four STRICT tables in one batch and then records schema version 30, returning a report
// that holds only the step name. Recipients and attachments hang off bulkmails and go with it
// through ON DELETE CASCADE, while removing a customer, contact, company, footer or log entry only
// blanks the reference, so sent history survives. The opt-out table refers to nothing and is keyed
// by the address itself, compared without ASCII case. A failing batch returns its error before the
// version is touched.
Uitkomst<Stapverslag> migratie_v30(Db& db) {
    // The date checks compare with IS because datetime() gives NULL for an invalid value, and a
    // CHECK that yields NULL passes; IS turns that into a refusal. They also force the full form:
    // '2024-05-01' fails because datetime() returns '2024-05-01 00:00:00'. A template must have a
    // name and stay in 'concept', and a recipient can only be 'verstuurd' with a VerstuurdOp.
    if (auto r = stap::batch(db, R"(
CREATE TABLE IF NOT EXISTS bulkmails (
  ID INTEGER PRIMARY KEY,
  IsSjabloon INTEGER NOT NULL DEFAULT 0 CHECK (IsSjabloon IN (0, 1)),
  Naam TEXT NOT NULL DEFAULT '',
  Onderwerp TEXT NOT NULL DEFAULT '' CHECK (Onderwerp = trim(Onderwerp) AND instr(Onderwerp, char(10)) = 0),
  Tekst TEXT NOT NULL DEFAULT '',
  CompanyID INTEGER REFERENCES company (CompanyID) ON DELETE SET NULL,
  FooterID INTEGER REFERENCES emailfooter (FooterID) ON DELETE SET NULL,
  ZonderVoet INTEGER NOT NULL DEFAULT 0 CHECK (ZonderVoet IN (0, 1)),
  Afmeldregel INTEGER NOT NULL DEFAULT 1 CHECK (Afmeldregel IN (0, 1)),
  Status TEXT NOT NULL DEFAULT 'concept' CHECK (Status IN ('concept', 'bezig', 'gepauzeerd', 'klaar')),
  Melding TEXT NOT NULL DEFAULT '',
  Filter TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(Filter)),
  AangemaaktOp TEXT NOT NULL CHECK (datetime(AangemaaktOp) IS AangemaaktOp),
  GewijzigdOp TEXT CHECK (GewijzigdOp IS NULL OR datetime(GewijzigdOp) IS GewijzigdOp),
  GewijzigdDoor TEXT NOT NULL DEFAULT '',
  GestartOp TEXT CHECK (GestartOp IS NULL OR datetime(GestartOp) IS GestartOp),
  KlaarOp TEXT CHECK (KlaarOp IS NULL OR datetime(KlaarOp) IS KlaarOp),
  CHECK (IsSjabloon = 0 OR (Status = 'concept' AND Naam <> ''))
) STRICT;
CREATE TABLE IF NOT EXISTS bulkmailontvangers (
  ID INTEGER PRIMARY KEY,
  BulkmailID INTEGER NOT NULL REFERENCES bulkmails (ID) ON DELETE CASCADE,
  Volgorde INTEGER NOT NULL DEFAULT 0,
  KlantID INTEGER REFERENCES klanten (KlantID) ON DELETE SET NULL,
  ContactID INTEGER REFERENCES klantcontacten (ContactID) ON DELETE SET NULL,
  Naam TEXT NOT NULL DEFAULT '',
  Email TEXT NOT NULL CHECK (Email <> '' AND Email = trim(Email) AND instr(Email, '@') > 1),
  Status TEXT NOT NULL DEFAULT 'wacht' CHECK (Status IN ('wacht', 'bezig', 'verstuurd', 'fout', 'overgeslagen')),
  Foutmelding TEXT NOT NULL DEFAULT '',
  VerstuurdOp TEXT CHECK (VerstuurdOp IS NULL OR datetime(VerstuurdOp) IS VerstuurdOp),
  EmailLogID INTEGER REFERENCES emaillog (UniquePK) ON DELETE SET NULL,
  UNIQUE (BulkmailID, Email COLLATE NOCASE),
  CHECK (Status <> 'verstuurd' OR VerstuurdOp IS NOT NULL)
) STRICT;
CREATE INDEX IF NOT EXISTS bulkmailontvangers_mail ON bulkmailontvangers (BulkmailID, Status);
CREATE INDEX IF NOT EXISTS bulkmailontvangers_klant ON bulkmailontvangers (KlantID);
CREATE TABLE IF NOT EXISTS bulkmailbijlagen (
  BulkmailID INTEGER NOT NULL REFERENCES bulkmails (ID) ON DELETE CASCADE,
  Naam TEXT NOT NULL CHECK (Naam <> '' AND Naam = trim(Naam)),
  Inhoud BLOB NOT NULL CHECK (length(Inhoud) > 0),
  PRIMARY KEY (BulkmailID, Naam COLLATE NOCASE)
) STRICT, WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS emailafmeldingen (
  Email TEXT NOT NULL PRIMARY KEY COLLATE NOCASE CHECK (Email <> '' AND Email = trim(Email)),
  AfgemeldOp TEXT NOT NULL CHECK (datetime(AfgemeldOp) IS AfgemeldOp),
  Reden TEXT NOT NULL DEFAULT '',
  Door TEXT NOT NULL DEFAULT ''
) STRICT, WITHOUT ROWID;)",
                             "Bulk-e-mail: ");
        !r)
        return fout(r.error());
    // Stays after the batch, so version 30 is never recorded without its tables.
    if (auto r = stap::versie(db, 30, "Bulk-e-mail (versie): "); !r) return fout(r.error());
    return Json{{"stap", "bulk-e-mail"}};
}

}  // namespace vz
