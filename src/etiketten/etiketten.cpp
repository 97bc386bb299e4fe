#include "etiketten/etiketten.h"

#include "db/hulp.h"

#include <string>

namespace vz {

// Names use the middle dot and the multiplication sign with a decimal comma.
const VastEtiketvel VASTE_ETIKETVELLEN[16] = {
    {"a4-3x8-70x37", "A4 \u00b7 3 \u00d7 8 \u00b7 70 \u00d7 37 mm", "Avery 3474", "vel", 210, 297, 3, 8, 70, 37, 0.5, 0, 0, 0, 0},
    {"a4-3x7-70x42", "A4 \u00b7 3 \u00d7 7 \u00b7 70 \u00d7 42,3 mm", "Avery 3652", "vel", 210, 297, 3, 7, 70, 42.3, 0.45, 0, 0, 0, 0},
    {"a4-2x8-105x37", "A4 \u00b7 2 \u00d7 8 \u00b7 105 \u00d7 37 mm", "Avery 3484", "vel", 210, 297, 2, 8, 105, 37, 0.5, 0, 0, 0, 0},
    {"a4-2x7-99x38", "A4 \u00b7 2 \u00d7 7 \u00b7 99,1 \u00d7 38,1 mm", "Avery L7163", "vel", 210, 297, 2, 7, 99.1, 38.1, 15.15, 4.65, 2.5, 0, 2},
    {"a4-3x7-63x38", "A4 \u00b7 3 \u00d7 7 \u00b7 63,5 \u00d7 38,1 mm", "Avery L7160", "vel", 210, 297, 3, 7, 63.5, 38.1, 15.15, 7.25, 2.5, 0, 2},
    {"a4-3x8-63x34", "A4 \u00b7 3 \u00d7 8 \u00b7 63,5 \u00d7 33,9 mm", "Avery L7159", "vel", 210, 297, 3, 8, 63.5, 33.9, 12.9, 7.25, 2.5, 0, 2},
    {"a4-2x4-99x68", "A4 \u00b7 2 \u00d7 4 \u00b7 99,1 \u00d7 67,7 mm", "Avery L7165", "vel", 210, 297, 2, 4, 99.1, 67.7, 13.1, 4.65, 2.5, 0, 2},
    {"a4-5x13-38x21", "A4 \u00b7 5 \u00d7 13 \u00b7 38,1 \u00d7 21,2 mm", "Avery L7651", "vel", 210, 297, 5, 13, 38.1, 21.2, 10.7, 4.75, 2.5, 0, 1},
    {"a4-1x2-200x144", "A4 \u00b7 1 \u00d7 2 \u00b7 199,6 \u00d7 143,5 mm", "Avery L7168", "vel", 210, 297, 1, 2, 199.6, 143.5, 5, 5.2, 0, 0, 2},
    {"a4-2x2-105x148", "A4 \u00b7 2 \u00d7 2 \u00b7 105 \u00d7 148,5 mm (A6)", "", "vel", 210, 297, 2, 2, 105, 148.5, 0, 0, 0, 0, 0},
    {"rol-89x36", "Labelprinter \u00b7 89 \u00d7 36 mm", "Dymo 99012", "rol", 89, 36, 1, 1, 89, 36, 0, 0, 0, 0, 0},
    {"rol-89x28", "Labelprinter \u00b7 89 \u00d7 28 mm", "Dymo 99010", "rol", 89, 28, 1, 1, 89, 28, 0, 0, 0, 0, 0},
    {"rol-57x32", "Labelprinter \u00b7 57 \u00d7 32 mm", "Dymo 11354", "rol", 57, 32, 1, 1, 57, 32, 0, 0, 0, 0, 0},
    {"rol-62x29", "Labelprinter \u00b7 62 \u00d7 29 mm", "Brother DK-11209", "rol", 62, 29, 1, 1, 62, 29, 0, 0, 0, 0, 0},
    {"rol-90x38", "Labelprinter \u00b7 90 \u00d7 38 mm", "Brother DK-11208", "rol", 90, 38, 1, 1, 90, 38, 0, 0, 0, 0, 0},
    {"rol-102x150", "Labelprinter \u00b7 102 \u00d7 150 mm (4 \u00d7 6 inch)", "", "rol", 102, 150, 1, 1, 102, 150, 0, 0, 0, 0, 0},
};

namespace {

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

Uitkomst<void> met_fout(Uitkomst<void> r) {
    if (!r) return fout("Etiketten: " + r.error());
    return gelukt();
}

}  // namespace

Uitkomst<void> etiketvellen_aanmaken(Db& db) {
    if (auto r = db.exec(SCHEMA); !r) return met_fout(r);
    for (const auto& v : VASTE_ETIKETVELLEN) {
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
    static constexpr struct {
        std::string_view soort, code;
        double marge;
    } STANDAARD[] = {{"adres", "a4-3x8-70x37", 4}, {"product", "a4-3x7-63x38", 3}};
    for (const auto& st : STANDAARD) {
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
    if (*instellingen && *vellen) return gelukt();
    return etiketvellen_aanmaken(db);
}

std::optional<int> etiketvel_volgorde(std::optional<std::string_view> code) {
    if (!code) return std::nullopt;
    for (int i = 0; i < 16; ++i)
        if (VASTE_ETIKETVELLEN[i].code == *code) return i;
    return std::nullopt;
}

}  // namespace vz
