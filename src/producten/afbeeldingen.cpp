#include "producten/tabellen.h"

#include "producten/voorraad.h"

namespace vz {

namespace {

constexpr std::string_view PRODUCTTABELLEN = R"(
CREATE TABLE IF NOT EXISTS productgroepen (
  ID INTEGER PRIMARY KEY,
  Naam TEXT NOT NULL UNIQUE COLLATE NOCASE CHECK (length(Naam) BETWEEN 1 AND 80 AND Naam = trim(Naam))
) STRICT;
CREATE TABLE IF NOT EXISTS producten (
  ProductID INTEGER PRIMARY KEY,
  ProductCode TEXT NOT NULL DEFAULT '' CHECK (length(ProductCode) <= 80 AND ProductCode = trim(ProductCode)),
  Omschrijving TEXT NOT NULL DEFAULT '',
  Eenheid TEXT NOT NULL DEFAULT '' CHECK (length(Eenheid) <= 100),
  ProductGroepID INTEGER REFERENCES productgroepen (ID) ON DELETE SET NULL,
  BtwPercentage REAL NOT NULL DEFAULT 21 CHECK (BtwPercentage BETWEEN 0 AND 100),
  PrijsExclBTW REAL NOT NULL DEFAULT 0,
  KostprijsExclBTW REAL NOT NULL DEFAULT 0,
  KostprijsBtwPercentage REAL NOT NULL DEFAULT 21 CHECK (KostprijsBtwPercentage BETWEEN 0 AND 100),
  SpecialePrijsExclBTW REAL NOT NULL DEFAULT 0,
  SpecialePrijsBtwPercentage REAL NOT NULL DEFAULT 21 CHECK (SpecialePrijsBtwPercentage BETWEEN 0 AND 100),
  IsDienst INTEGER NOT NULL DEFAULT 0 CHECK (IsDienst IN (0, 1)),
  VoorraadBijhouden INTEGER NOT NULL DEFAULT 0 CHECK (VoorraadBijhouden IN (0, 1)),
  VoorraadDrempel REAL NOT NULL DEFAULT 0,
  Locatie TEXT NOT NULL DEFAULT '' CHECK (length(Locatie) <= 100),
  Fabrikant TEXT NOT NULL DEFAULT '' CHECK (length(Fabrikant) <= 100),
  Leverancier TEXT NOT NULL DEFAULT '' CHECK (length(Leverancier) <= 100),
  Opmerkingen TEXT NOT NULL DEFAULT '',
  DatumAankoop TEXT CHECK (DatumAankoop IS NULL OR date(DatumAankoop) = DatumAankoop),
  DatumHoudbaar TEXT CHECK (DatumHoudbaar IS NULL OR date(DatumHoudbaar) = DatumHoudbaar),
  Verborgen INTEGER NOT NULL DEFAULT 0 CHECK (Verborgen IN (0, 1)),
  WooProductID INTEGER CHECK (WooProductID IS NULL OR WooProductID > 0),
  AangemaaktOp TEXT CHECK (AangemaaktOp IS NULL OR datetime(AangemaaktOp) = AangemaaktOp),
  GewijzigdOp TEXT CHECK (GewijzigdOp IS NULL OR datetime(GewijzigdOp) = GewijzigdOp),
  PrijsInclBTW REAL GENERATED ALWAYS AS (round(PrijsExclBTW * (1 + BtwPercentage / 100.0), 4)) VIRTUAL,
  KostprijsInclBTW REAL GENERATED ALWAYS AS (round(KostprijsExclBTW * (1 + KostprijsBtwPercentage / 100.0), 4)) VIRTUAL,
  SpecialePrijsInclBTW REAL GENERATED ALWAYS AS (round(SpecialePrijsExclBTW * (1 + SpecialePrijsBtwPercentage / 100.0), 4)) VIRTUAL
) STRICT;
CREATE INDEX IF NOT EXISTS producten_code ON producten (ProductCode COLLATE NOCASE);
CREATE INDEX IF NOT EXISTS producten_groep ON producten (ProductGroepID);
CREATE TABLE IF NOT EXISTS voorraadmutaties (
  ID INTEGER PRIMARY KEY,
  ProductID INTEGER NOT NULL REFERENCES producten (ProductID) ON DELETE CASCADE,
  Datum TEXT NOT NULL CHECK (datetime(Datum) = Datum),
  Soort TEXT NOT NULL CHECK (Soort IN ('telling', 'correctie')),
  Hoeveelheid REAL NOT NULL,
  VerkochtBij REAL NOT NULL DEFAULT 0,
  Opmerking TEXT NOT NULL DEFAULT '' CHECK (length(Opmerking) <= 255),
  Door TEXT NOT NULL DEFAULT ''
) STRICT;
CREATE INDEX IF NOT EXISTS voorraadmutaties_product ON voorraadmutaties (ProductID, Soort, ID);
CREATE TABLE IF NOT EXISTS productcalculator (
  ProductID INTEGER PRIMARY KEY REFERENCES producten (ProductID) ON DELETE CASCADE,
  MargePercentage REAL NOT NULL DEFAULT 0 CHECK (MargePercentage BETWEEN 0 AND 100000),
  Toeslag REAL NOT NULL DEFAULT 0 CHECK (Toeslag BETWEEN 0 AND 1e9),
  DealerKorting REAL NOT NULL DEFAULT 0 CHECK (DealerKorting BETWEEN 0 AND 100),
  CHECK (MargePercentage > 0 OR Toeslag > 0 OR DealerKorting > 0)
) STRICT;
)";

constexpr std::string_view SETTABELLEN = R"(
CREATE TABLE IF NOT EXISTS productsets (
  ID INTEGER PRIMARY KEY,
  Naam TEXT NOT NULL UNIQUE COLLATE NOCASE CHECK (length(Naam) BETWEEN 1 AND 250 AND Naam = trim(Naam)),
  GewijzigdOp TEXT CHECK (GewijzigdOp IS NULL OR datetime(GewijzigdOp) = GewijzigdOp)
) STRICT;
CREATE TABLE IF NOT EXISTS productsetregels (
  ID INTEGER PRIMARY KEY,
  SetID INTEGER NOT NULL REFERENCES productsets (ID) ON DELETE CASCADE,
  Volgorde INTEGER NOT NULL,
  ProductID INTEGER NOT NULL REFERENCES producten (ProductID) ON DELETE CASCADE,
  Hoeveelheid REAL NOT NULL CHECK (Hoeveelheid > 0 AND Hoeveelheid < 1e9),
  Dealerprijs INTEGER NOT NULL DEFAULT 0 CHECK (Dealerprijs IN (0, 1)),
  UNIQUE (SetID, Volgorde)
) STRICT;
CREATE INDEX IF NOT EXISTS productsetregels_product ON productsetregels (ProductID);
)";

constexpr std::string_view AFBEELDINGEN = R"(
CREATE TABLE IF NOT EXISTS productafbeeldingen (
  ID INTEGER PRIMARY KEY,
  ProductID INTEGER NOT NULL REFERENCES producten (ProductID) ON DELETE CASCADE,
  Volgorde INTEGER NOT NULL,
  Bestandsnaam TEXT NOT NULL CHECK (length(Bestandsnaam) BETWEEN 1 AND 255),
  MimeType TEXT NOT NULL CHECK (MimeType IN ('image/jpeg', 'image/png', 'image/gif', 'image/webp', 'image/bmp')),
  Data BLOB NOT NULL CHECK (length(Data) > 0),
  Url TEXT NOT NULL DEFAULT '' CHECK (length(Url) <= 1000),
  WooID INTEGER CHECK (WooID IS NULL OR WooID > 0),
  ToegevoegdOp TEXT CHECK (ToegevoegdOp IS NULL OR datetime(ToegevoegdOp) = ToegevoegdOp),
  UNIQUE (ProductID, Volgorde)
) STRICT;
)";

bool begint(std::string_view b, std::string_view sig) { return b.size() >= sig.size() && b.substr(0, sig.size()) == sig; }

}  // namespace

Uitkomst<void> productsets_tabellen_zorgen(Db& db) {
    std::string eerste(PRODUCTTABELLEN);
    auto view = productvoorraad_view_maken(db);
    if (!view) return fout("Producten: " + view.error());
    eerste += *view;
    db.cache_legen();
    if (auto r = db.exec(eerste); !r) return fout("Producten: " + r.error());
    if (auto r = db.exec(SETTABELLEN); !r) return fout("Productsets: " + r.error());
    if (auto r = db.exec(AFBEELDINGEN); !r) return fout("Productafbeeldingen: " + r.error());
    return gelukt();
}

std::optional<std::string> mime_herkennen(std::string_view b) {
    if (b.size() >= 3 && begint(b, "\xFF\xD8\xFF")) return "image/jpeg";
    if (b.size() >= 8 && begint(b, std::string_view("\x89PNG\r\n\x1a\n", 8))) return "image/png";
    if (b.size() >= 6 && (begint(b, "GIF87a") || begint(b, "GIF89a"))) return "image/gif";
    if (b.size() >= 12 && begint(b, "RIFF") && b.substr(8, 4) == "WEBP") return "image/webp";
    if (b.size() >= 27 && begint(b, "BM")) return "image/bmp";
    return std::nullopt;
}

std::string afbeelding_bestandsnaam(std::string_view naam, std::string_view mime) {
    auto p = naam.find_last_of("/\\");
    if (p != std::string_view::npos) naam = naam.substr(p + 1);
    // Path-safe: the characters Windows refuses and every control character become "_".
    std::string veilig;
    for (std::size_t i = 0; i < naam.size();) {
        auto c = static_cast<unsigned char>(naam[i]);
        if (c == 0xC2 && i + 1 < naam.size() && static_cast<unsigned char>(naam[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(naam[i + 1]) <= 0x9F) {
            veilig += '_';
            i += 2;
            continue;
        }
        if (c < 32 || c == 127 || std::string_view("<>:|?*\"").find(static_cast<char>(c)) != std::string_view::npos)
            veilig += '_';
        else
            veilig += static_cast<char>(c);
        ++i;
    }
    auto b = veilig.find_first_not_of(" \t\r\n\f\v");
    auto e = veilig.find_last_not_of(" \t\r\n\f\v");
    veilig = b == std::string::npos ? std::string{} : veilig.substr(b, e - b + 1);
    b = veilig.find_first_not_of('.');
    e = veilig.find_last_not_of('.');
    veilig = b == std::string::npos ? std::string{} : veilig.substr(b, e - b + 1);
    // At most 200 characters, never cutting inside one.
    std::size_t i = 0, tel = 0;
    while (i < veilig.size() && tel < 200) {
        auto c = static_cast<unsigned char>(veilig[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++tel;
    }
    veilig = veilig.substr(0, std::min(i, veilig.size()));
    if (veilig.empty()) {
        std::string ext(mime.starts_with("image/") ? mime.substr(6) : mime);
        if (ext == "jpeg") ext = "jpg";
        return "afbeelding." + ext;
    }
    return veilig;
}

}  // namespace vz
