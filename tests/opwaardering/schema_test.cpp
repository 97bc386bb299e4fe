// The base structure and the fixed reference rows.
#include <gtest/gtest.h>

#include "opwaardering/hulp.h"
#include "opwaardering/schema.h"
#include "legacy.h"

namespace vz {
namespace {

using legacy::getal;

// The counts are exact, so adding or dropping a table or an index in the base structure also means
// changing the number here.
TEST(Basisstructuur, MaaktPrecies101TabellenEn88IndexenOpVersie0) {
    Db db = legacy::basis(":memory:", false);
    // SQLite creates sqlite_sequence by itself once a table uses AUTOINCREMENT, so it is kept out
    // of the count.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'"), 101);
    // The indexes SQLite makes for UNIQUE and PRIMARY KEY constraints have a NULL sql column, so
    // only those from a CREATE INDEX statement are counted.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), 88);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('view', 'trigger')"), 0);
    EXPECT_EQ(structuurversie_lezen(db), 0);
    // A second run into the same file fails on the first existing table.
    EXPECT_FALSE(db.exec(basisstructuur_sql()));
}

TEST(Basisstructuur, KolomRegelsUitDeLegacyStructuur) {
    Db db = legacy::basis(":memory:", false);
    // settings carries the two extra nullable flags before RASD.
    auto k = kolommen_van_tabel(db, "settings");
    // This check has to stop the test: size() is unsigned, so with two columns size() - 3 would
    // wrap to a huge index.
    ASSERT_GE(k.size(), 3u);
    EXPECT_EQ(k[k.size() - 3], "IsMustCheckVeldorixV5");
    EXPECT_EQ(k[k.size() - 2], "IsMustCheckTondrax");
    EXPECT_EQ(k.back(), "RASD");
    // cardpayments rows written without CreditMasterID get -1.
    legacy::rij(db, "cardpayments", {{"Cardshandle", 1}});
    EXPECT_EQ(getal(db, "SELECT CreditMasterID FROM cardpayments"), -1);
    // projectbudget thresholds default to 80.
    legacy::rij(db, "projectbudget", {{"ProjectID", 1}});
    // One sum checks three columns, 3 x 80 = 240; a NULL in one of them would make the whole sum
    // NULL.
    EXPECT_EQ(getal(db, "SELECT WarningPctTijd + WarningPctAantal + WarningPctBedrag FROM projectbudget"), 240);
    // The index cardpayments_category lies on cardlog.
    EXPECT_EQ(legacy::tekst(db, "SELECT tbl_name FROM sqlite_master WHERE name = 'cardpayments_category'"), "cardlog");
    // klanten.Achternaam and Voornaam accept NULL, every other customer column is NOT NULL.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_table_info('klanten') WHERE \"notnull\" = 0"), 2);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_table_info('calender') WHERE \"notnull\" = 1"), 0);
    // peppolinbox.MessageID is unique.
    legacy::rij(db, "peppolinbox", {{"MessageID", "m1"}, {"XmlContent", legacy::Bytes{{1}}}});
    // rij reports a failed insert by throwing, while db.exec returns a result that is tested as a
    // boolean.
    EXPECT_THROW(legacy::rij(db, "peppolinbox", {{"MessageID", "m1"}, {"XmlContent", legacy::Bytes{{1}}}}),
                 std::runtime_error);
}

TEST(Basisstructuur, VerwijderenVolgtDeSleutels) {
    Db db = legacy::basis(":memory:", false);
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys = ON"));
    legacy::rij(db, "company", {{"CompanyID", 1}});
    legacy::rij(db, "klanten", {{"KlantID", 5}});
    // Card 9 refers to both the customer and the company, so those two rows are written first.
    legacy::rij(db, "cards", {{"CardsHandle", 9}, {"KlantID", 5}, {"CompanyID", 1}});
    for (const char* t : {"cardlines", "cardpayments", "cardsblobs", "cardsbijlagen", "cardsmollie", "cardstermijnen",
                          "cardplanning", "cardlog"})
        legacy::rij(db, t, {{"CardsHandle", 9}});
    legacy::rij(db, "cardsbtwcode", {{"CardsHandle", 9}, {"BtwCode", 1}});
    legacy::rij(db, "klantemail", {{"KlantID", 5}});
    // A company that a document references cannot go.
    EXPECT_FALSE(db.exec("DELETE FROM company WHERE CompanyID = 1"));
    // The delete works in two steps: customer 5 takes card 9 along, and card 9 takes the rows that
    // carry its CardsHandle. The klantemail row hangs directly on the customer.
    ASSERT_TRUE(db.exec("DELETE FROM klanten WHERE KlantID = 5"));
    for (const char* t : {"cards", "cardlines", "cardpayments", "cardsblobs", "cardsbtwcode", "cardsbijlagen",
                          "cardsmollie", "cardstermijnen", "cardplanning", "cardlog", "klantemail"})
        EXPECT_EQ(getal(db, std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
}

TEST(VasteRijen, NieuweDatabaseKrijgtAlleRijen) {
    Db db = legacy::basis(":memory:", true);
    struct {
        const char* tabel;
        int rijen;
    } gevallen[] = {{"btw", 7},         {"cardlogtypes", 13}, {"cardpaymentmethods", 4}, {"cardplanninginterval", 10},
                    {"cardstatus", 19}, {"cardtypes", 5},     {"colorsettings", 12},     {"eenheden", 26},
                    {"kostenplaats", 6}, {"landen", 228},     {"menuitems", 20},         {"paymentstatus", 2},
                    {"peppolcodes", 36}, {"reportuserlanguage", 3}, {"urenrittentarieven", 1}, {"valuta", 35},
                    {"verzekeraars", 25}};
    // The checks do not stop at the first wrong table, and each failure message names its table.
    for (const auto& g : gevallen)
        EXPECT_EQ(getal(db, std::string("SELECT COUNT(*) FROM ") + g.tabel), g.rijen) << g.tabel;
    EXPECT_EQ(legacy::tekst(db, "SELECT StatusText FROM cardstatus WHERE CardStatus = 12"), "In gebreke gesteld");
    EXPECT_EQ(legacy::tekst(db, "SELECT Landnaam FROM landen WHERE ID = 146"), "Nederland");
    // The C++ literal doubles the backslash; the stored pattern is 04 followed by eight digits.
    EXPECT_EQ(legacy::tekst(db, "SELECT MobileNumberRegEx FROM landen WHERE ID = 18"), "04\\d{8}");
    EXPECT_EQ(legacy::tekst(db, "SELECT ValutaSymbol FROM valuta WHERE ShortDescription = 'EUR'"), "€");
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM landen WHERE ID = 0 AND Landnaam = ''"), 1);
}

TEST(VasteRijen, VastVervangtAlsLeegBehoudt) {
    Db db = legacy::basis(":memory:", false);
    // Status 0 is also a fixed row, so its text is replaced by "Open"; status 99 is not, so it
    // stays as it was.
    legacy::rij(db, "cardstatus", {{"CardStatus", 0}, {"StatusText", "oud"}});
    legacy::rij(db, "cardstatus", {{"CardStatus", 99}, {"StatusText", "eigen"}});
    // One row is enough to make btw count as filled: it keeps this row and gets none of the seven
    // standard ones.
    legacy::rij(db, "btw", {{"BtwPercentage", 20}, {"IsDefault", 1}});
    // This row holds key 1 with a different status, and filling paymentstatus then fails.
    legacy::rij(db, "paymentstatus", {{"UniquePK", 1}, {"PaymentStatus", 7}, {"StatusText", "anders"}});
    auto fouten = vaste_tabellen_toepassen(db);
    // A table that fails does not make the call itself fail; its message lands in the returned
    // list and the other tables are still handled.
    ASSERT_TRUE(fouten);
    EXPECT_EQ(legacy::tekst(db, "SELECT StatusText FROM cardstatus WHERE CardStatus = 0"), "Open");
    EXPECT_EQ(legacy::tekst(db, "SELECT StatusText FROM cardstatus WHERE CardStatus = 99"), "eigen");
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM btw"), 1);
    // front() on an empty list is undefined, so the size is asserted first.
    ASSERT_EQ(fouten->size(), 1u);
    EXPECT_TRUE(fouten->front().starts_with("paymentstatus (standaard): ")) << fouten->front();
}

}  // namespace
}  // namespace vz
