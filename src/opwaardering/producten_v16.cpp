// The product tables as step 16 makes them (and step 19 again), with the stock view of that
// time: frozen with those steps. Opening brings the stock view up to the producten module's
// current text; later changes to the tables are later steps.
#include "opwaardering/producten_v16.h"

#include <string>
#include <string_view>

#include "db/hulp.h"

namespace vz {

namespace {

// The columns of the groups' table, up to the end of its statement.
constexpr std::string_view GROEPEN_KOLOMMEN = R"(  ID INTEGER PRIMARY KEY,
  Naam TEXT NOT NULL UNIQUE COLLATE NOCASE CHECK (length(Naam) BETWEEN 1 AND 80 AND Naam = trim(Naam))
) STRICT;
)";
// The columns of the products' table around the table of groups it refers to.
constexpr std::string_view PRODUCTEN_VOOR_GROEPEN = R"(  ProductID INTEGER PRIMARY KEY,
  ProductCode TEXT NOT NULL DEFAULT '' CHECK (length(ProductCode) <= 80 AND ProductCode = trim(ProductCode)),
  Omschrijving TEXT NOT NULL DEFAULT '',
  Eenheid TEXT NOT NULL DEFAULT '' CHECK (length(Eenheid) <= 100),
  ProductGroepID INTEGER )";
// Continues the ProductGroepID column, so the text opens with the end of its REFERENCES clause:
// deleting a group clears the field in its products and keeps the products. The three InclBTW
// columns are VIRTUAL, so they are worked out when read and cannot be written; only the price
// without VAT and its percentage are stored. A PrijsExclBTW of 12.5 at 21 gives round(12.5 * 1.21,
// 4) = 15.125.
constexpr std::string_view PRODUCTEN_NA_GROEPEN = R"( ON DELETE SET NULL,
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
)";

// The stock movements and the price calculator, after the groups and products.
constexpr std::string_view PRODUCTTABELLEN_RUST = R"(CREATE INDEX IF NOT EXISTS producten_code ON producten (ProductCode COLLATE NOCASE);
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

// Lines go with their set and also with their product, so deleting a product silently shortens the
// sets that hold it. UNIQUE covers the place in the set, not the product: the same product may
// stand on two lines of one set. That constraint's index starts with SetID, hence the separate
// index for finding lines by ProductID.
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

// The image itself is stored in the row and may not be empty. UNIQUE (ProductID, Volgorde) also
// serves lookups by product, so no further index is made. SQLite checks uniqueness row by row, so
// swapping the places of two images needs a temporary Volgorde in between.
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

// The invoiced quantity counts ordinary lines of issued invoices and credit notes; quotes,
// order confirmations, drafts, scheduled and advance invoices and documents still being
// created never count.
constexpr std::string_view VIEW_TEKST =
    "DROP VIEW IF EXISTS productvoorraad;\n"
    "CREATE VIEW productvoorraad AS\n"
    "SELECT p.ProductID AS ProductID,\n"
    "       IFNULL(t.Hoeveelheid, 0)\n"
    "       + IFNULL((SELECT SUM(m.Hoeveelheid) FROM voorraadmutaties m\n"
    "                  WHERE m.ProductID = p.ProductID AND m.Soort = 'correctie'\n"
    "                    AND m.ID > IFNULL(t.ID, 0)), 0)\n"
    "       - (IFNULL((SELECT SUM(l.Hoeveelheid) FROM cardlines l\n"
    "                   JOIN cards c ON c.CardsHandle = l.CardsHandle\n"
    "                  WHERE l.ProductID = p.ProductID AND c.CardType = 0 AND c.CardStatus <> 5\n"
    "                    AND l.CardLineType = 0 AND IFNULL(c.IsVoorschotNota, 0) = 0"
    "@@INDEMAAK@@), 0)\n"
    "          - IFNULL(t.VerkochtBij, 0)) AS Voorraad,\n"
    "       t.Datum AS TellingDatum\n"
    "FROM producten p\n"
    "LEFT JOIN voorraadmutaties t ON t.ID = (SELECT MAX(m2.ID) FROM voorraadmutaties m2\n"
    "                                         WHERE m2.ProductID = p.ProductID AND m2.Soort = 'telling')\n"
    "WHERE p.VoorraadBijhouden = 1;";

// Goes inside the subquery that sums invoiced lines, where c is the card. The leading space
// matters, because the marker it replaces follows "= 0" directly.
constexpr std::string_view INDEMAAK =
    " AND NOT EXISTS (SELECT 1 FROM cardsindemaak dm WHERE dm.CardsHandle = c.CardsHandle)";

// The stock view's statements for this database (with the in-creation table when it is there).
Uitkomst<std::string> productvoorraad_view_v16(Db& db) {
    // The outer result says whether the question could be answered, the inner one whether the
    // table is there. A failed lookup must not pass for "no table": the view would then count
    // documents still in creation.
    auto met_indemaak = tabel_bestaat(db, "cardsindemaak");
    if (!met_indemaak) return fout(met_indemaak.error());
    // The view starts from the count with the highest ID, not the latest Datum, and adds only
    // corrections with a higher ID. VerkochtBij is taken off the invoiced total, so that sales up
    // to the count are not subtracted twice. With a count of 10, VerkochtBij 4, a later correction
    // of 2 and 7 invoiced in all, Voorraad is 10 + 2 - (7 - 4) = 9. Without a count, all
    // corrections and all invoiced lines weigh in from zero.
    std::string tekst(VIEW_TEKST);
    auto pos = tekst.find("@@INDEMAAK@@");
    // 12 is the length of the marker @@INDEMAAK@@; change both together. Without the table the
    // marker gives way to nothing, since a view that names an absent table fails when it is
    // queried.
    tekst.replace(pos, 12, *met_indemaak ? INDEMAAK : std::string_view{});
    return tekst;
}

}  // namespace

// The name is pasted in unquoted, which lets a caller put IF NOT EXISTS before it; pass only fixed
// text of the program. The statement ends with a semicolon and newline, so others can be appended.
std::string productgroepen_v16_sql(std::string_view tabel) {
    return "CREATE TABLE " + std::string(tabel) + " (\n" + std::string(GROEPEN_KOLOMMEN);
}

// Only tabel can carry IF NOT EXISTS; groepen lands in the REFERENCES clause and must be a bare
// table name.
std::string producten_v16_sql(std::string_view tabel, std::string_view groepen) {
    return "CREATE TABLE " + std::string(tabel) + " (\n" + std::string(PRODUCTEN_VOOR_GROEPEN) + "REFERENCES " +
           std::string(groepen) + " (ID)" + std::string(PRODUCTEN_NA_GROEPEN);
}

// Can be run again: existing tables and indexes are left as they are, whatever their columns,
// while the view is dropped and rebuilt. It starts no transaction of its own, so undoing a
// half-finished run is up to the caller.
Uitkomst<void> productsets_tabellen_v16(Db& db) {
    // The products' table must come before the remaining statements, which begin with indexes on
    // it.
    std::string eerste = "\n" + productgroepen_v16_sql("IF NOT EXISTS productgroepen") +
                         producten_v16_sql("IF NOT EXISTS producten", "productgroepen") +
                         std::string(PRODUCTTABELLEN_RUST);
    // Made before anything is executed, so a failed lookup leaves the database unchanged. The
    // statements collected above do not create cardsindemaak, so the answer still holds when the
    // view is made.
    auto view = productvoorraad_view_v16(db);
    if (!view) return fout("Producten: " + view.error());
    eerste += *view;
    db.cache_legen();
    if (auto r = db.exec(eerste); !r) return fout("Producten: " + r.error());
    // Run apart from the first batch so that the prefix of the message tells which group of tables
    // failed.
    if (auto r = db.exec(SETTABELLEN); !r) return fout("Productsets: " + r.error());
    if (auto r = db.exec(AFBEELDINGEN); !r) return fout("Productafbeeldingen: " + r.error());
    return gelukt();
}

}  // namespace vz
