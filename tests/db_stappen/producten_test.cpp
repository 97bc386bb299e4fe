// Products, sets and images on small legacy fixtures.
#include <gtest/gtest.h>

#include "opwaardering/migratie.h"
#include "legacy.h"

namespace vz {
namespace {

using legacy::getal;
using legacy::rij;
using legacy::Sql;
using legacy::tekst;

using legacy::stap;

// Four product rows and one loose group cover the group, VAT, stock, date and calculator rules of
// the step to version 16. The cards are there for the sold count alone. Each rule is read back
// with its own query further down, so a changed fixture value has to be followed into those
// expected strings.
TEST(Producten, LegacyProductenWordenStrikt) {
    Db db = legacy::basis(":memory:", false);
    // Sql passes a piece of SQL, here a quoted string, so the switch is stored as the text 'True'.
    // The step has to read that as on, or voorraadtellingAanInVeldorix below would be false and no
    // stock would be taken over.
    rij(db, "config", {{"IsUseGlobalVoorraadTelling", Sql{"'True'"}}});
    rij(db, "productgroepen", {{"ProductGroep", "Alleen in groepen"}});
    // The stored price without VAT is a rounded 8.2562, and -1 counts as true for the stock flag.
    // The two calculator values lie outside 0 to 100 on purpose, and the product code has blanks
    // on both sides.
    rij(db, "producten", {{"ProductID", 1}, {"ProductGroep", "Bouten"}, {"BtwPercentage", 21}, {"PrijsExclBTW", 8.2562},
                          {"PrijsInclBTW", 9.99}, {"IsCountInVoorraad", -1}, {"HuidigeVoorraad", 10},
                          {"DatumAankoop", 45000}, {"DatumHoudbaar", "2023-01-01"}, {"CalculatorDealerKorting", 150},
                          {"CalculatorToeslag", -5}, {"ProductCode", "  B-1  "}});
    // This group name differs from the first product's in case alone, 121 is no usable VAT
    // percentage, and the product is a service that still asks for stock counting.
    rij(db, "producten", {{"ProductID", 2}, {"ProductGroep", "bouten"}, {"BtwPercentage", 121}, {"PrijsExclBTW", 5},
                          {"PrijsInclBTW", 7}, {"IsDienst", 1}, {"IsCountInVoorraad", 1}, {"VisibilityFilter", 1}});
    // The tab inside the name has to become a space, which gives the group "Hout plaat".
    rij(db, "producten", {{"ProductID", 3}, {"ProductGroep", "Hout\tplaat"}});
    // A group name of blanks makes no group: the three expected groups are the loose one, Bouten
    // and Hout plaat.
    rij(db, "producten", {{"ProductID", 0}, {"ProductGroep", "   "}});
    // Three invoiced; a quote and an advance invoice do not count.
    rij(db, "cards", {{"CardsHandle", 10}, {"CardType", 0}, {"CardStatus", 0}});
    rij(db, "cards", {{"CardsHandle", 11}, {"CardType", 1}, {"CardStatus", 2}});
    rij(db, "cards", {{"CardsHandle", 12}, {"CardType", 0}, {"CardStatus", 0}, {"IsVoorschotNota", 1}});
    rij(db, "cardlines", {{"CardsHandle", 10}, {"ProductID", 1}, {"Hoeveelheid", 3}, {"CardLineType", 0}});
    rij(db, "cardlines", {{"CardsHandle", 11}, {"ProductID", 1}, {"Hoeveelheid", 5}, {"CardLineType", 0}});
    rij(db, "cardlines", {{"CardsHandle", 12}, {"ProductID", 1}, {"Hoeveelheid", 7}, {"CardLineType", 0}});

    // The last argument is the version the database has before the step, so 15 goes with the step
    // to 16. The other tests pair step and number in the same way.
    auto v = stap(db, migratie_v16, 15);
    // The whole report is compared, so an extra or missing key fails too. Four product rows give a
    // count of 3. Stock is kept for one product, since the service is left out although its flag
    // is set.
    EXPECT_EQ(v, (Json{{"versie", 16}, {"producten", 3}, {"groepen", 3}, {"voorraadBijgehouden", 1}, {"verborgen", 1},
                       {"voorraadtellingAanInVeldorix", true}, {"calculator", 1}}));
    // The inner query fixes the order before group_concat joins the names. "Bouten" and "bouten"
    // have become one group, under the spelling of the first product.
    EXPECT_EQ(tekst(db, "SELECT group_concat(Naam, '|') FROM (SELECT Naam FROM productgroepen ORDER BY ID)"),
              "Alleen in groepen|Bouten|Hout plaat");
    EXPECT_EQ(getal(db, "SELECT COUNT(DISTINCT ProductGroepID) FROM producten WHERE ProductID IN (1, 2)"), 1);
    // The price without VAT is worked out again from the price with VAT: 9.99 / 1.21 =
    // 8.2561983471, where the old row had 8.2562. Ten decimals are printed because fewer could
    // hide the difference. The price with VAT stays as it was.
    EXPECT_EQ(tekst(db, "SELECT printf('%.10f', PrijsExclBTW) || ' ' || PrijsInclBTW || ' ' || ProductCode FROM producten "
                        "WHERE ProductID = 1"),
              "8.2561983471 9.99 B-1");
    EXPECT_EQ(tekst(db, "SELECT BtwPercentage || ' ' || VoorraadBijhouden || ' ' || Verborgen FROM producten WHERE ProductID = 2"),
              "0.0 0 1");
    // Day number 45000 becomes 2023-03-15, counted from 30 December 1899. The other date column
    // comes back empty, shown as "-".
    EXPECT_EQ(tekst(db, "SELECT DatumAankoop || ' ' || IFNULL(DatumHoudbaar, '-') FROM producten WHERE ProductID = 1"),
              "2023-03-15 -");
    // The opening mutation holds the old stock of 10 together with the 3 already sold at that
    // moment.
    EXPECT_EQ(tekst(db, "SELECT Hoeveelheid || ' ' || VerkochtBij || ' ' || Opmerking FROM voorraadmutaties"),
              "10.0 3.0 Voorraad overgenomen uit VELDORIX");
    // The stock still reads 10 and not 7: sales from before the upgrade are already in the old
    // figure and must not be taken off twice.
    EXPECT_EQ(getal(db, "SELECT Voorraad FROM productvoorraad WHERE ProductID = 1"), 10);
    // Values outside the range are pulled to its nearest end: the surcharge of -5 becomes 0 and
    // the dealer discount of 150 becomes 100.
    EXPECT_EQ(tekst(db, "SELECT MargePercentage || ' ' || Toeslag || ' ' || DealerKorting FROM productcalculator"),
              "0.0 0.0 100.0");
    // The step may leave no temporary tables or other temporary objects behind on the connection.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_temp_master"), 0);
}

// The general switch wins over the product's own flag: product 1 asks for counting and has 4 in
// stock, yet no stock row is made.
TEST(Producten, SchakelaarUitGeenVoorraad) {
    Db db = legacy::basis(":memory:", false);
    rij(db, "config", {{"IsUseGlobalVoorraadTelling", 0}});
    rij(db, "producten", {{"ProductID", 1}, {"IsCountInVoorraad", 1}, {"HuidigeVoorraad", 4}});
    auto v = stap(db, migratie_v16, 15);
    EXPECT_EQ(v["voorraadBijgehouden"], 0);
    EXPECT_EQ(v["voorraadtellingAanInVeldorix"], false);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM productvoorraad"), 0);
}

TEST(Producten, AlNieuwAlleenTabellen) {
    Db db = legacy::basis(":memory:", false);
    // A file whose product tables are already in the new form (no legacy stock column).
    legacy::tabel_weg(db, "producten");
    legacy::tabel_weg(db, "productgroepen");
    // With both tables gone there is nothing to convert, so the report shrinks to the version and
    // a zero. The step still creates the new tables, as the image table below shows.
    EXPECT_EQ(stap(db, migratie_v16, 15), (Json{{"versie", 16}, {"producten", 0}}));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'productafbeeldingen'"), 1);
}

// The step to 16 runs first because the sets refer to products in their new form; product 5 is
// added after it.
TEST(Productsets, NamenUniekZonderHoofdletters) {
    Db db = legacy::basis(":memory:", false);
    stap(db, migratie_v16, 15);
    rij(db, "producten", {{"ProductID", 5}});
    rij(db, "productbucket", {{"BucketID", 1}, {"Omschrijving", "Tuin"}});
    // Names are compared without trailing blanks and without regard to case. Buckets 1, 2 and 3
    // therefore clash, and the later ones get a number behind their own spelling: "tuin (2)" and
    // "TUIN (3)".
    rij(db, "productbucket", {{"BucketID", 2}, {"Omschrijving", "tuin  "}});
    rij(db, "productbucket", {{"BucketID", 3}, {"Omschrijving", "TUIN"}});
    // A blank name is replaced by "Set" and the bucket's own number, here "Set 4".
    rij(db, "productbucket", {{"BucketID", 4}, {"Omschrijving", "   "}});
    // The name is stored as a blob with a single byte E9, which is not valid UTF-8. It has to be
    // read as Windows-1252 to give the é.
    rij(db, "productbucket", {{"BucketID", 5}, {"Omschrijving", Sql{"X'436166E9'"}}});
    // Product 99 does not exist, so this line is dropped.
    rij(db, "productbucketlines", {{"UniquePK", 1}, {"BucketID", 1}, {"ProductID", 99}, {"Hoeveelheid", 2}});
    // A quantity of 0 becomes 1.0 in the new set.
    rij(db, "productbucketlines", {{"UniquePK", 2}, {"BucketID", 1}, {"ProductID", 5}, {"Hoeveelheid", 0}});
    rij(db, "productbucketlines", {{"UniquePK", 3}, {"BucketID", 1}, {"ProductID", 5}, {"Hoeveelheid", 2.5},
                                   {"IsUseSpecialPrice", Sql{"'True'"}}});
    // Bucket 9 does not exist. This line is counted under regelsZonderProduct as well, together
    // with the one for product 99, which makes 2.
    rij(db, "productbucketlines", {{"UniquePK", 4}, {"BucketID", 9}, {"ProductID", 5}});
    auto v = stap(db, migratie_v17, 16);
    EXPECT_EQ(v, (Json{{"versie", 17}, {"sets", 5}, {"regels", 2}, {"regelsZonderProduct", 2}}));
    EXPECT_EQ(tekst(db, "SELECT group_concat(Naam, '|') FROM (SELECT Naam FROM productsets ORDER BY ID)"),
              "Tuin|tuin (2)|TUIN (3)|Set 4|Caf\u00e9");
    // The lines that remain are numbered from 1 without gaps, although the first old line fell
    // away. The last figure is the special price flag, read from the text 'True'.
    EXPECT_EQ(tekst(db, "SELECT group_concat(Volgorde || ':' || Hoeveelheid || ':' || Dealerprijs, ' ') FROM "
                        "(SELECT * FROM productsetregels ORDER BY Volgorde)"),
              "1:1.0:0 2:2.5:1");
}

TEST(Productafbeeldingen, DubbelZonderProductGeenAfbeelding) {
    Db db = legacy::basis(":memory:", false);
    stap(db, migratie_v16, 15);
    rij(db, "producten", {{"ProductID", 5}});
    const char* png = "X'89504E470D0A1A0A01'";
    // The name ends in .JPG but the bytes start with a PNG signature; the type is taken from the
    // bytes, so image/png is expected. Of the path, the part after the last backslash is kept.
    rij(db, "productimages", {{"ProductID", 5}, {"ProductImageIndex", 1234}, {"ImageFilename", "C:\\Foto's\\kast.JPG"},
                              {"ImageURL", "https://winkel/x.png"}, {"ImageBlob", Sql{png}}});
    // The same bytes for the same product under another index count as a duplicate and are left
    // out.
    rij(db, "productimages", {{"ProductID", 5}, {"ProductImageIndex", 1235}, {"ImageBlob", Sql{png}}});
    rij(db, "productimages", {{"ProductID", 5}, {"ProductImageIndex", 1236}, {"ImageBlob", Sql{"CAST('GIF89a...' AS BLOB)"}}});
    // A PDF is not an image and goes into geenAfbeelding. The row after it belongs to product 6,
    // which does not exist, and goes into zonderProduct.
    rij(db, "productimages", {{"ProductID", 5}, {"ProductImageIndex", 1237}, {"ImageBlob", Sql{"CAST('%PDF-1.4' AS BLOB)"}}});
    rij(db, "productimages", {{"ProductID", 6}, {"ProductImageIndex", 1}, {"ImageBlob", Sql{png}}});
    auto v = stap(db, migratie_v18, 17);
    EXPECT_EQ(v, (Json{{"versie", 18}, {"afbeeldingen", 2}, {"producten", 1}, {"dubbelWeggelaten", 1},
                       {"zonderProduct", 1}, {"geenAfbeelding", 1}}));
    // An image without a file name gets "afbeelding" with the extension of its detected type. The
    // old index is kept as WooID for the image that has a URL; the GIF has none and shows "-".
    EXPECT_EQ(tekst(db, "SELECT group_concat(Volgorde || ':' || Bestandsnaam || ':' || MimeType || ':' || IFNULL(WooID, '-'), ' ') "
                        "FROM (SELECT * FROM productafbeeldingen ORDER BY Volgorde)"),
              "1:kast.JPG:image/png:1234 2:afbeelding.gif:image/gif:-");
}

}  // namespace
}  // namespace vz
