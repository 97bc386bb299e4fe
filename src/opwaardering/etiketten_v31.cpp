// The label tables as step 31 makes them: frozen with that step. The built-in formats are the
// labels module's own list.
#include "opwaardering/etiketten_v31.h"

#include <string_view>

#include "db/hulp.h"
#include "etiketten/etiketten.h"

namespace vz {

namespace {

// A row with a Code is a fixed format: the triggers abort its update or delete, while rows with a
// NULL Code stay editable, and UNIQUE allows many NULLs. The two sum checks keep the grid on the
// paper, with 0.05 of slack for rounding: three columns of 70 without margin or gaps need 210,
// which fits a width of 210 but not 209.9. A 'rol' holds exactly one label.
constexpr std::string_view SCHEMA = R"(
CREATE TABLE IF NOT EXISTS etiketvellen (
  ID INTEGER PRIMARY KEY,
  Code TEXT UNIQUE CHECK (Code IS NULL OR Code <> ''),
  Naam TEXT NOT NULL CHECK (Naam <> '' AND length(Naam) <= 80 AND Naam = trim(Naam)),
  Merken TEXT NOT NULL DEFAULT '' CHECK (length(Merken) <= 120),
  Soort TEXT NOT NULL DEFAULT 'vel' CHECK (Soort IN ('vel', 'rol')),
  PapierBreedte REAL NOT NULL CHECK (PapierBreedte BETWEEN 20 AND 500),
  PapierHoogte REAL NOT NULL CHECK (PapierHoogte BETWEEN 10 AND 1000),
  Kolommen INTEGER NOT NULL CHECK (Kolommen BETWEEN 1 AND 20),
  Rijen INTEGER NOT NULL CHECK (Rijen BETWEEN 1 AND 50),
  EtiketBreedte REAL NOT NULL CHECK (EtiketBreedte >= 10),
  EtiketHoogte REAL NOT NULL CHECK (EtiketHoogte >= 5),
  MargeBoven REAL NOT NULL DEFAULT 0 CHECK (MargeBoven >= 0),
  MargeLinks REAL NOT NULL DEFAULT 0 CHECK (MargeLinks >= 0),
  TussenKolommen REAL NOT NULL DEFAULT 0 CHECK (TussenKolommen >= 0),
  TussenRijen REAL NOT NULL DEFAULT 0 CHECK (TussenRijen >= 0),
  Hoek REAL NOT NULL DEFAULT 0 CHECK (Hoek BETWEEN 0 AND 10),
  CHECK (MargeLinks + Kolommen * EtiketBreedte + (Kolommen - 1) * TussenKolommen <= PapierBreedte + 0.05),
  CHECK (MargeBoven + Rijen * EtiketHoogte + (Rijen - 1) * TussenRijen <= PapierHoogte + 0.05),
  CHECK (Soort = 'vel' OR (Kolommen = 1 AND Rijen = 1))
) STRICT;
CREATE UNIQUE INDEX IF NOT EXISTS etiketvellen_naam ON etiketvellen (Naam COLLATE NOCASE);
CREATE TRIGGER IF NOT EXISTS etiketvellen_vast_wijzigen BEFORE UPDATE ON etiketvellen
  WHEN OLD.Code IS NOT NULL BEGIN SELECT RAISE(ABORT, 'vast etiketvel'); END;
CREATE TRIGGER IF NOT EXISTS etiketvellen_vast_weg BEFORE DELETE ON etiketvellen
  WHEN OLD.Code IS NOT NULL BEGIN SELECT RAISE(ABORT, 'vast etiketvel'); END;
CREATE TABLE IF NOT EXISTS etiketinstellingen (
  Soort TEXT PRIMARY KEY CHECK (Soort IN ('adres', 'product')),
  VelID INTEGER DEFAULT NULL REFERENCES etiketvellen (ID) ON DELETE SET NULL,
  Lettertype TEXT NOT NULL DEFAULT 'Arial' CHECK (Lettertype IN ('Arial', 'Calibri', 'Segoe UI', 'Verdana', 'Tahoma', 'Georgia', 'Times New Roman', 'Consolas')),
  LetterGrootte REAL DEFAULT NULL CHECK (LetterGrootte IS NULL OR LetterGrootte BETWEEN 5 AND 36),
  Uitlijning TEXT NOT NULL DEFAULT 'links' CHECK (Uitlijning IN ('links', 'midden')),
  Binnenmarge REAL NOT NULL DEFAULT 4 CHECK (Binnenmarge BETWEEN 0 AND 15),
  Kaders INTEGER NOT NULL DEFAULT 0 CHECK (Kaders IN (0, 1)),
  Adresvorm TEXT NOT NULL DEFAULT 'post' CHECK (Adresvorm IN ('post', 'adresblok')),
  PlaatsHoofdletters INTEGER NOT NULL DEFAULT 1 CHECK (PlaatsHoofdletters IN (0, 1)),
  EigenLandWeglaten INTEGER NOT NULL DEFAULT 1 CHECK (EigenLandWeglaten IN (0, 1)),
  Afzender INTEGER NOT NULL DEFAULT 0 CHECK (Afzender IN (0, 1)),
  Prijs TEXT NOT NULL DEFAULT 'incl' CHECK (Prijs IN ('incl', 'excl', 'geen')),
  ToonCode INTEGER NOT NULL DEFAULT 1 CHECK (ToonCode IN (0, 1)),
  ToonBarcode INTEGER NOT NULL DEFAULT 1 CHECK (ToonBarcode IN (0, 1)),
  ToonEenheid INTEGER NOT NULL DEFAULT 1 CHECK (ToonEenheid IN (0, 1)),
  ToonLocatie INTEGER NOT NULL DEFAULT 0 CHECK (ToonLocatie IN (0, 1))
) STRICT;
)";

// Puts the module's prefix before a failure's text; a success passes through unchanged.
Uitkomst<void> met_fout(Uitkomst<void> r) {
    if (!r) return fout("Etiketten: " + r.error());
    return gelukt();
}

}  // namespace

// The order matters: tables first, then the formats, then the settings, whose VelID is looked up
// among the formats just added. Each part tolerates a repeat run, which etiket_tabellen_zeker
// relies on when one of the two tables is there already.
Uitkomst<void> etiketvellen_v31(Db& db) {
    if (auto r = db.exec(SCHEMA); !r) return met_fout(r);
    for (const auto& v : VASTE_ETIKETVELLEN) {
        // OR IGNORE skips a format whose Code, or whose name in any ASCII case, is already taken.
        // It also skips a row that breaks a CHECK, without an error, so a new entry in the list
        // must satisfy the limits in SCHEMA or it will simply be absent. The ID is left out and
        // SQLite assigns it.
        auto s = db.prepare(
            "INSERT OR IGNORE INTO etiketvellen (Code, Naam, Merken, Soort, PapierBreedte, PapierHoogte, Kolommen, "
            "Rijen, EtiketBreedte, EtiketHoogte, MargeBoven, MargeLinks, TussenKolommen, TussenRijen, Hoek) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
        if (!s) return fout("Etiketten: " + s.error());
        s->binden(v.code, v.naam, v.merken, v.soort, v.papier_breedte, v.papier_hoogte, v.kolommen, v.rijen,
                  v.etiket_breedte, v.etiket_hoogte, v.marge_boven, v.marge_links, v.tussen_kolommen, v.tussen_rijen,
                  v.hoek);
        if (auto r = s->uitvoeren(); !r) return met_fout(r);
    }
    // The starting format and inner margin for each kind of label. The codes must match entries of
    // the built-in list, since they are resolved to an ID by Code.
    static constexpr struct {
        std::string_view soort, code;
        double marge;
    } STANDAARD[] = {{"adres", "a4-3x8-70x37", 4}, {"product", "a4-3x7-63x38", 3}};
    for (const auto& st : STANDAARD) {
        // If no format has the code, the subquery yields NULL, which VelID accepts, so the
        // settings row is still made. DO NOTHING covers a clash on Soort alone: settings already
        // stored are kept, while a violation of a CHECK still comes back as an error.
        auto s = db.prepare(
            "INSERT INTO etiketinstellingen (Soort, VelID, Binnenmarge) "
            "VALUES (?1, (SELECT ID FROM etiketvellen WHERE Code = ?2), ?3) ON CONFLICT (Soort) DO NOTHING");
        if (!s) return fout("Etiketten: " + s.error());
        s->binden(st.soort, st.code, st.marge);
        if (auto r = s->uitvoeren(); !r) return met_fout(r);
    }
    return gelukt();
}

Uitkomst<void> etiket_tabellen_zeker(Db& db) {
    auto instellingen = tabel_bestaat(db, "etiketinstellingen");
    if (!instellingen) return fout(instellingen.error());
    auto vellen = tabel_bestaat(db, "etiketvellen");
    if (!vellen) return fout(vellen.error());
    // With both tables present nothing is written, so a missing settings row is not restored here.
    // If either is absent the whole step runs, because the settings refer to the formats.
    if (*instellingen && *vellen) return gelukt();
    return etiketvellen_v31(db);
}

}  // namespace vz
