// Start-up corrections and legacy document numbers on small legacy fixtures.
#include "overname/opstart.h"

#include <gtest/gtest.h>

#include "../opwaardering/legacy.h"

using namespace vz;
using legacy::getal;
using legacy::rij;
using legacy::Sql;

namespace {

Db fixture() {
    Db db = legacy::basis();
    (void)db.exec("PRAGMA foreign_keys = OFF");
    return db;
}

double reeel(Db& db, const std::string& sql) {
    auto s = db.prepare(sql);
    EXPECT_TRUE(s.has_value());
    EXPECT_TRUE(*s->stap());
    return s->getal(0);
}

}  // namespace

TEST(Opstart, EmptyDatabaseFindsNothingButRecordsTheOpenFixes) {
    Db db = fixture();
    auto r = opstartcorrecties(db, {"8.33EMAIL", "9.38CA", "22.17CA"});
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->gedekt, (std::vector<std::string>{"9.38CA", "22.17CA"}));
    EXPECT_EQ(r->tellingen, Json::object());
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM appfixes WHERE AppFix IN ('9.38CA', '22.17CA')"), 2);
}

TEST(Opstart, GatesOpenOnlyOnTheExactName) {
    Db db = fixture();
    rij(db, "cards", {{"CardsHandle", 1}, {"CardType", 2}, {"CardStatus", 0}, {"MasterID", 1}});
    auto r = opstartcorrecties(db, {"9.38ca", "9.38CA "});
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_TRUE(r->gedekt.empty());
    EXPECT_EQ(getal(db, "SELECT CardType FROM cards"), 2);
}

TEST(Opstart, SettlingADocument) {
    struct Geval {
        double totaal;
        double betaald;
        double nieuwe_rij;  // 0: none
    } gevallen[] = {{100, 60, 40}, {100, 99.99996, 0}, {100, 120, 0}, {-50, 0, 0}};
    for (auto& g : gevallen) {
        Db db = fixture();
        rij(db, "cards", {{"CardsHandle", 7}, {"TotaalBedragInclBTW", g.totaal}, {"OpenstaandBedrag", 12.5}, {"MasterID", 1}});
        if (g.betaald) rij(db, "cardpayments", {{"CardsHandle", 7}, {"BedragVoldaan", g.betaald}});
        auto r = document_voldaan_boeken(db, 7);
        ASSERT_TRUE(r.has_value()) << r.error();
        EXPECT_EQ(*r, g.nieuwe_rij != 0) << g.totaal << "/" << g.betaald;
        EXPECT_DOUBLE_EQ(reeel(db, "SELECT BedragVoldaan FROM cards"), std::abs(g.totaal));
        EXPECT_EQ(getal(db, "SELECT OpenstaandBedrag = 0 AND IsBedragReedsVoldaan = 1 AND CardStatus = 1 FROM cards"), 1);
        if (g.nieuwe_rij) {
            EXPECT_DOUBLE_EQ(reeel(db, "SELECT BedragVoldaan FROM cardpayments ORDER BY rowid DESC LIMIT 1"), g.nieuwe_rij);
        }
        EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM cardpayments"), (g.betaald ? 1 : 0) + (g.nieuwe_rij ? 1 : 0));
    }
}

TEST(Opstart, RepairsThatAlwaysRun) {
    Db db = fixture();
    // Stable numbers: -7 (handle 3) and -5 (handle 8) after a highest 40.
    rij(db, "cards", {{"CardsHandle", 1}, {"MasterID", 40}, {"CardType", 1}, {"CardStatus", 1}, {"FullCardID", "x"}});
    rij(db, "cards", {{"CardsHandle", 3}, {"MasterID", -7}, {"CardType", 4}, {"CardStatus", 0}, {"FullCardID", "x"}});
    rij(db, "cards", {{"CardsHandle", 8}, {"MasterID", -5}, {"CardType", 0}, {"CardStatus", 0}, {"FullCardID", "x"},
                      {"OpenstaandBedrag", 0.05}, {"IsBedragReedsVoldaan", 1}});
    rij(db, "cards", {{"CardsHandle", 9}, {"MasterID", 30}, {"CardType", 0}, {"CardStatus", 0}, {"FullCardID", "x"},
                      {"OpenstaandBedrag", 0.0501}, {"IsBedragReedsVoldaan", 1}});
    auto r = opstartcorrecties(db, {});
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(getal(db, "SELECT MasterID FROM cards WHERE CardsHandle = 3"), 41);
    EXPECT_EQ(getal(db, "SELECT MasterID FROM cards WHERE CardsHandle = 8"), 42);
    EXPECT_EQ(getal(db, "SELECT CardStatus FROM cards WHERE CardsHandle = 1"), 2);  // quote 1 -> 2
    EXPECT_EQ(getal(db, "SELECT CardStatus FROM cards WHERE CardsHandle = 3"), 0);  // order confirmation untouched
    EXPECT_EQ(getal(db, "SELECT IsBedragReedsVoldaan FROM cards WHERE CardsHandle = 8"), 1);
    EXPECT_EQ(getal(db, "SELECT IsBedragReedsVoldaan FROM cards WHERE CardsHandle = 9"), 0);
    EXPECT_EQ(r->tellingen["masterIdGevuld"], 2);
    EXPECT_EQ(r->tellingen["offerteStatus"], 1);
    EXPECT_EQ(r->tellingen["vlagVoldaanUit"], 1);
}

TEST(Opstart, OlderCopiesOfADocumentGoWithTheirRows) {
    Db db = fixture();
    for (int h : {5, 9, 14}) {
        rij(db, "cards", {{"CardsHandle", h}, {"MasterID", 12}, {"CardType", 1}, {"CardStatus", 2}, {"FullCardID", "x"}});
        rij(db, "cardpayments", {{"CardsHandle", h}, {"BedragVoldaan", 1.0}});
    }
    auto r = opstartcorrecties(db, {});
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->tellingen["dubbeleDocumentenWeg"], 2);
    EXPECT_EQ(getal(db, "SELECT group_concat(CardsHandle) FROM cards"), 14);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM cardpayments WHERE CardsHandle <> 14"), 0);
}

TEST(Opstart, CreditNotesOfTheOlderProduct) {
    Db db = fixture();
    // Two invoices numbered 10: the first is not cancelled by the credit note (0.01 off), the second is.
    rij(db, "cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"CardID", 10}, {"CardType", 0}, {"CardStatus", 0},
                      {"TotaalBedragInclBTW", 100.01}, {"OpenstaandBedrag", 100.01}, {"OriginalCardID", -1},
                      {"FullCardID", "10"}});
    rij(db, "cards", {{"CardsHandle", 2}, {"MasterID", 2}, {"CardID", 10}, {"CardType", 0}, {"CardStatus", 0},
                      {"TotaalBedragInclBTW", 100.0099}, {"OriginalCardID", -1}, {"FullCardID", "10"}});
    rij(db, "cards", {{"CardsHandle", 3}, {"MasterID", 3}, {"CardID", 11}, {"CardType", 2}, {"CardStatus", 0},
                      {"TotaalBedragInclBTW", -100.0}, {"OriginalCardID", 10}, {"FullCardID", "C11"}});
    auto r = opstartcorrecties(db, {"9.38CA"});
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->tellingen["creditGekoppeld"], 1);
    EXPECT_EQ(getal(db, "SELECT CardStatus FROM cards WHERE CardsHandle = 1"), 0);
    // Marked credited, then settled as credited invoice: ends paid.
    EXPECT_EQ(getal(db, "SELECT CardStatus FROM cards WHERE CardsHandle = 2"), 1);
    EXPECT_EQ(getal(db, "SELECT CardType * 10 + CardStatus FROM cards WHERE CardsHandle = 3"), 4);
}

TEST(DocumentNummers, BuiltFromTheLegacySettings) {
    struct Geval {
        std::int64_t kaart_id, handle, methode;
        int streep, letter;
        legacy::Waarde eigen;
        const char* prefix;
        double geboren;
        const char* uit;
    } gevallen[] = {
        {123, 1, 3, 1, 1, "", "A", 0, "AF2019-123"},
        {123, 1, 4, 1, 1, "", "A", 0, "AF201905-123"},
        {123, 2, 1, 1, 1, "", "A", 0, "AF1522-123"},
        {123, 1, 1, 1, 0, "", "", 0, "5761-123"},
        {123, 1, 0, 1, 1, "", "A", 0, "AF123"},
        {0, 1, 0, 0, 0, "", "", 0, "6543"},
        {-1, 1, 3, 1, 1, "", "A", 0, ""},
        {123, 1, 2, 1, 1, "", "A", 0, "An.b."},
        {123, 1, 2, 1, 0, "", "", 25570.5, "19700102-123"},
        {123, 1, 5, 1, 0, std::int64_t{7}, "", 0, "7-123"},
        {123, 1, 5, 1, 0, nullptr, "", 0, "-123"},
        {123, 1, 5, 0, 0, nullptr, "", 0, "123"},
        {123, 1, 5, 1, 0, "X", "", 0, "X-123"},
    };
    for (auto& g : gevallen) {
        Db db = fixture();
        (void)db.exec("DELETE FROM config; DELETE FROM settings;");
        legacy::zonder_regels(db, "settings");
        rij(db, "settings", {{"IsUseDashInCardID", g.streep}, {"IsUseCardTypePrefix", g.letter},
                             {"FactuurNummerPrefixMethod", g.methode}, {"FactuurNummerCustomPrefix", g.eigen}});
        rij(db, "company", {{"CompanyID", 1}, {"CompanyCardIdPrefix", g.prefix}});
        rij(db, "klanten", {{"KlantID", 4}, {"GeboorteDatum", g.geboren}});
        rij(db, "cards", {{"CardsHandle", g.handle}, {"CardID", g.kaart_id}, {"CardDatum", 43602.25}, {"KlantID", 4},
                          {"CompanyID", 1}, {"MasterID", 1}});
        auto n = documentnummer_opbouwen(db, g.handle);
        ASSERT_TRUE(n.has_value()) << n.error();
        EXPECT_EQ(*n, g.uit) << g.kaart_id << " methode " << g.methode;
    }
}

TEST(DocumentNummers, DashStoredAsText) {
    for (auto [waarde, verwacht] : {std::pair{" 1 ", "F1899-123"}, std::pair{"yes", "F1899123"}}) {
        Db db = fixture();
        (void)db.exec("DELETE FROM config; DELETE FROM settings;");
        rij(db, "settings", {{"IsUseDashInCardID", Sql{std::string("'") + waarde + "'"}}, {"IsUseCardTypePrefix", 1},
                             {"FactuurNummerPrefixMethod", 3}});
        rij(db, "cards", {{"CardsHandle", 1}, {"CardID", 123}, {"MasterID", 1}});
        auto n = documentnummer_opbouwen(db, 1);
        ASSERT_TRUE(n.has_value()) << n.error();
        EXPECT_EQ(*n, verwacht);
    }
}
