// A legacy file at version 35 whose scheduled invoices become drafts numbered by the draft
// numbering, with that numbering set as the upgrade hook (no base-invoice copy).
#include <gtest/gtest.h>

#include "legacy.h"
#include "opwaardering/stap_haken.h"
#include "verkoop/nummering.h"

using namespace vz;
using namespace vz::legacy;

namespace {

// Fits the draft numbering to the signature of the upgrade hook by handing over the fields of the
// question one by one, with the year narrowed to 32 bits.
Uitkomst<std::pair<std::int64_t, std::string>> als_haak(Db& db, const ConceptnummerVraag& v) {
    return conceptnummer(db, v.bedrijf, v.datum, v.geboortedatum, v.prefix, static_cast<std::int32_t>(v.jaar),
                         v.willekeurig);
}

Db fixture_v35() {
    Db db = basis();
    tot_versie(db, 35);
    rij(db, "klanten", {{"KlantID", 1}, {"GeboorteDatum", "1980-06-24"}});
    rij(db, "company", {{"CompanyID", 1}, {"CompanyCardIdPrefix", "A"}});
    // The schema at version 35 may or may not bring a config row. One is added only when there is
    // none, and the update after it gives either case the same numbering settings.
    if (getal(db, "SELECT COUNT(*) FROM config") == 0) rij(db, "config", {{"IsUseCardTypePrefix", 1}});
    EXPECT_TRUE(db.exec("UPDATE config SET IsUseCardTypePrefix = 1, FactuurNummerPrefixMethod = 0, IsUseDashInCardID = 0"));
    // Cards 10 and 11 have status 5 and should be converted; card 12 differs in its status 0 and
    // must come through untouched.
    rij(db, "cards", {{"CardsHandle", 10}, {"MasterID", 10}, {"KlantID", 1}, {"CompanyID", 1}, {"CardType", 0}, {"CardStatus", 5},
                      {"CardID", 77}, {"CardDatum", "2026-03-01"}});
    rij(db, "cards", {{"CardsHandle", 11}, {"MasterID", 11}, {"KlantID", 1}, {"CompanyID", 1}, {"CardType", 0}, {"CardStatus", 5},
                      {"CardID", 78}, {"CardDatum", "2026-04-01"}});
    rij(db, "cards", {{"CardsHandle", 12}, {"MasterID", 12}, {"KlantID", 1}, {"CompanyID", 1}, {"CardType", 0}, {"CardStatus", 0},
                      {"CardID", 79}, {"CardDatum", "2026-04-01"}});
    return db;
}

}  // namespace

TEST(ConceptenV36, ScheduledInvoicesBecomeNumberedDrafts) {
    Db db = fixture_v35();
    auto r = database_bijwerken(db, StapHaken{.conceptnummer = als_haak}, Sleutelbos{SleutelbosSoort::bestand});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(getal(db, "PRAGMA user_version"), 39);
    // Card 10 goes from type 0, status 5, number 77 to type 3, status 8, number 1, and card 11
    // gets number 2. The full number begins with the company prefix A and ends in the new CardID.
    // The inner ORDER BY fixes the order in which group_concat joins the rows.
    EXPECT_EQ(tekst(db, "SELECT group_concat(CardsHandle || ':' || CardType || '/' || CardStatus || '/' || CardID || '/' || "
                        "FullCardID, ' ') FROM (SELECT * FROM cards ORDER BY CardsHandle)"),
              "10:3/8/1/AT1 11:3/8/2/AT2 12:0/0/79/");
}

TEST(ConceptenV36, ConvertibleScheduleStillRefusedAndLeftAsItWas) {
    Db db = fixture_v35();
    // The planning row hangs on card 12, which is not itself converted, yet it stops the whole
    // upgrade.
    rij(db, "cardplanning", {{"Cardshandle", 12}, {"IngeplandInterval", 5}});
    auto r = database_bijwerken(db, StapHaken{.conceptnummer = als_haak}, Sleutelbos{SleutelbosSoort::bestand});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("factuurplanningen"), std::string::npos) << r.error();
    // A refused upgrade leaves no half-finished step: the version, the numbers 77 and 78 and the
    // list of tables are what they were.
    EXPECT_EQ(getal(db, "PRAGMA user_version"), 35);
    EXPECT_EQ(tekst(db, "SELECT group_concat(CardType || '/' || CardStatus || '/' || CardID, ' ') FROM cards"),
              "0/5/77 0/5/78 0/0/79");
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'factuurplanning'"), 0);
}
