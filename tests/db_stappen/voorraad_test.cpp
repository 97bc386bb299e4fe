// The stock view on a database at the newest version.
#include <gtest/gtest.h>

#include "opwaardering/migratie.h"
#include "legacy.h"
#include "opwaardering/voorraadview.h"

namespace vz {
namespace {

using legacy::getal;
using legacy::rij;

std::int64_t document(Db& db, std::int64_t handle, int soort, int status, int voorschot = 0) {
    rij(db, "cards", {{"CardsHandle", handle}, {"CardType", soort}, {"CardStatus", status}, {"CardDatum", "2024-01-01"},
                      {"IsVoorschotNota", voorschot}, {"KlantID", 1}, {"CompanyID", 1}, {"MasterID", handle}});
    return handle;
}

void regel(Db& db, std::int64_t handle, double aantal, int soort = 0) {
    rij(db, "cardlines", {{"CardsHandle", handle}, {"ProductID", 1}, {"Hoeveelheid", aantal}, {"CardLineType", soort}});
}

TEST(Voorraad, TellingCorrectiesEnGefactureerd) {
    Db db = legacy::basis();
    legacy::tot_versie(db, 39);
    rij(db, "company", {{"CompanyID", 1}});
    rij(db, "klanten", {{"KlantID", 1}});
    ASSERT_TRUE(db.exec("INSERT INTO producten (ProductID, VoorraadBijhouden) VALUES (1, 1), (2, 0)"));
    // Without a count: minus what has been invoiced.
    regel(db, document(db, 10, 0, 0), 4);
    EXPECT_EQ(getal(db, "SELECT Voorraad FROM productvoorraad WHERE ProductID = 1"), -4);
    EXPECT_EQ(getal(db, "SELECT TellingDatum IS NULL FROM productvoorraad WHERE ProductID = 1"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM productvoorraad WHERE ProductID = 2"), 0);
    // A correction before the count no longer counts; one after it does.
    ASSERT_TRUE(db.exec("INSERT INTO voorraadmutaties (ProductID, Datum, Soort, Hoeveelheid) "
                        "VALUES (1, '2024-01-01 10:00:00', 'correctie', 50)"));
    ASSERT_TRUE(db.exec("INSERT INTO voorraadmutaties (ProductID, Datum, Soort, Hoeveelheid, VerkochtBij) "
                        "VALUES (1, '2024-01-02 10:00:00', 'telling', 10, 4)"));
    regel(db, document(db, 11, 0, 0), 3);
    ASSERT_TRUE(db.exec("INSERT INTO voorraadmutaties (ProductID, Datum, Soort, Hoeveelheid) "
                        "VALUES (1, '2024-01-03 10:00:00', 'correctie', -2)"));
    EXPECT_EQ(getal(db, "SELECT Voorraad FROM productvoorraad WHERE ProductID = 1"), 5);
    // A credit note puts stock back; quotes, scheduled and advance invoices, other line kinds
    // and documents in creation never count.
    regel(db, document(db, 12, 0, 4), -2);
    regel(db, document(db, 13, 1, 2), 9);
    regel(db, document(db, 14, 0, 5), 9);
    regel(db, document(db, 15, 0, 0, 1), 9);
    regel(db, document(db, 16, 0, 0), 9, 1);
    regel(db, document(db, 17, 0, 0), 9);
    ASSERT_TRUE(db.exec("INSERT INTO cardsindemaak (CardsHandle, Sessie, Begonnen) VALUES (17, 's', '2024-01-01 10:00:00')"));
    EXPECT_EQ(getal(db, "SELECT Voorraad FROM productvoorraad WHERE ProductID = 1"), 7);
}

TEST(Voorraad, ViewVolgtDeTabelDocumentenInWording) {
    Db db = legacy::basis();
    legacy::tot_versie(db, 39);
    auto met = productvoorraad_view_maken(db);
    ASSERT_TRUE(met);
    EXPECT_NE(met->find("cardsindemaak"), std::string::npos);
    // Unchanged: nothing to do, and the stored text is found in the current one.
    EXPECT_TRUE(productvoorraad_view_bijwerken(db));
    ASSERT_TRUE(db.exec("DROP TABLE cardsindemaak"));
    auto zonder = productvoorraad_view_maken(db);
    ASSERT_TRUE(zonder);
    EXPECT_EQ(zonder->find("cardsindemaak"), std::string::npos);
    ASSERT_TRUE(productvoorraad_view_bijwerken(db));
    EXPECT_EQ(getal(db, "SELECT instr(sql, 'cardsindemaak') FROM sqlite_master WHERE name = 'productvoorraad'"), 0);
    // A missing view is left for the product-tables step.
    ASSERT_TRUE(db.exec("DROP VIEW productvoorraad"));
    EXPECT_TRUE(productvoorraad_view_bijwerken(db));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'productvoorraad'"), 0);
}

}  // namespace
}  // namespace vz
