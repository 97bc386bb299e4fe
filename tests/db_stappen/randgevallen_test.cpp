// Edge cases of the steps' cutting and skipping rules.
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

TEST(Randgevallen, SetnaamAfgekaptZonderBlankAanHetEind) {
    Db db = legacy::basis(":memory:", false);
    stap(db, migratie_v16, 15);
    // The name is 245 characters long and its blank is character 240. A cut at 240 would leave
    // that blank at the end, so the expected name stops at the last a.
    std::string naam = std::string(239, 'a') + " " + std::string(5, 'b');
    rij(db, "productbucket", {{"BucketID", 1}, {"Omschrijving", naam}});
    stap(db, migratie_v17, 16);
    EXPECT_EQ(tekst(db, "SELECT Naam FROM productsets"), std::string(239, 'a'));
}

TEST(Randgevallen, LangeAfbeeldingsUrlEnIndexZonderUrl) {
    Db db = legacy::basis(":memory:", false);
    stap(db, migratie_v16, 15);
    rij(db, "producten", {{"ProductID", 5}});
    // Both blobs start with the JPEG signature and differ in their last byte; equal bytes would
    // make the second a duplicate and leave one row to check.
    rij(db, "productimages", {{"ProductID", 5}, {"ProductImageIndex", 7}, {"ImageURL", std::string(1500, 'u')},
                              {"ImageBlob", Sql{"X'FFD8FF01'"}}});
    rij(db, "productimages", {{"ProductID", 5}, {"ProductImageIndex", 8}, {"ImageBlob", Sql{"X'FFD8FF02'"}}});
    stap(db, migratie_v18, 17);
    // The URL of 1500 characters is cut to 1000 and index 7 is kept. Without a URL, index 8 is
    // dropped and Url is an empty text: a NULL would make that whole entry vanish from
    // group_concat.
    EXPECT_EQ(tekst(db, "SELECT group_concat(length(Url) || ':' || IFNULL(WooID, '-'), ' ') FROM "
                        "(SELECT * FROM productafbeeldingen ORDER BY Volgorde)"),
              "1000:7 0:-");
}

// A projecten table that already has a Status column is taken to be in the new form. The step then
// leaves its rows alone and puts no "projecten" key in the report.
TEST(Randgevallen, ProjectenMetStatusBlijvenStaan) {
    Db db = legacy::basis(":memory:", false);
    legacy::tabel_weg(db, "projecten");
    ASSERT_TRUE(db.exec("CREATE TABLE projecten (ID INTEGER PRIMARY KEY, Naam TEXT, KlantID INTEGER, Status TEXT); "
                        "INSERT INTO projecten VALUES (1, 'Al nieuw', NULL, 'open')"));
    auto v = stap(db, migratie_v27, 26);
    EXPECT_FALSE(v.contains("projecten"));
    EXPECT_EQ(tekst(db, "SELECT Naam FROM projecten"), "Al nieuw");
}

TEST(Randgevallen, BetaalwijzeDieOpEenBlankEindigtNaHetAfkappen) {
    Db db = legacy::basis(":memory:", false);
    // This makes 51 characters with the blank at place 50. The cut to 50 ends on that blank, which
    // has to go before " (standaard)" is put behind the name in the report.
    rij(db, "cardpaymentmethods", {{"UniquePK", 1}, {"PaymentMethod", std::string(49, 'x') + " y"}, {"IsDefault", 1}});
    auto v = stap(db, migratie_v20, 19);
    EXPECT_EQ(v["betaalwijzen"], Json::array({std::string(49, 'x') + " (standaard)"}));
}

}  // namespace
}  // namespace vz
