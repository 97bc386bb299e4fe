// The whole chain on an empty legacy database, and the steps' reports on it.
#include <gtest/gtest.h>

#include "opwaardering/migratie.h"
#include "legacy.h"

namespace vz {
namespace {

using legacy::getal;

TEST(Keten, LegeDatabaseKomtHeelOpVersie39) {
    Db db = legacy::basis();
    legacy::tot_versie(db, 39);
    EXPECT_EQ(getal(db, "PRAGMA user_version"), 39);
    EXPECT_EQ(legacy::tekst(db, "PRAGMA integrity_check"), "ok");
    auto s = db.prepare("PRAGMA foreign_key_check");
    ASSERT_TRUE(s);
    auto r = s->stap();
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r) << "foreign key fault in " << s->tekst(0);
    // Built-in rows of the steps.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM betaalwijzen"), 3);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM etiketvellen"), 16);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM agendalabels"), 10);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM mollie"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM rollen WHERE RolID = 1 AND IsBeheerder = 1"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM aantekeningbeveiliging"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM urenconfig WHERE UurTarief = 65 AND KmTarief = 0.23"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_table_info('gebruikers') WHERE name = 'Email'"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'woo%' AND type = 'table'"), 7);
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

using legacy::rij;
using legacy::Sql;

// A small legacy administration with rows in most tables the steps convert, brought through
// every step: the result is consistent and the rows arrived where they belong.
TEST(Keten, GevuldeLegacyDatabase) {
    Db db = legacy::basis();
    rij(db, "company", {{"CompanyID", 1}});
    rij(db, "klanten", {{"KlantID", 5}, {"WooCustomerID", 41}});
    rij(db, "cards", {{"CardsHandle", 9}, {"KlantID", 5}, {"CompanyID", 1}, {"CardType", 0}, {"CardStatus", 0},
                      {"CardDatum", 45000}, {"MasterID", 900}, {"WooOrderID", 100}});
    rij(db, "cardlines", {{"CardsHandle", 9}, {"ProductID", 3}, {"Hoeveelheid", 2}, {"CardLineType", 0},
                          {"Omschrijving", Sql{"CAST(X'436166E9' AS TEXT)"}}});
    rij(db, "producten", {{"ProductID", 3}, {"ProductGroep", "Stoelen"}, {"IsCountInVoorraad", 1}, {"HuidigeVoorraad", 10},
                          {"BtwPercentage", 21}, {"PrijsExclBTW", 100}, {"PrijsInclBTW", 121}, {"WooProductID", 70}});
    rij(db, "config", {{"IsUseGlobalVoorraadTelling", 1}});
    rij(db, "productbucket", {{"BucketID", 1}, {"Omschrijving", "Set"}});
    rij(db, "productbucketlines", {{"BucketID", 1}, {"ProductID", 3}, {"Hoeveelheid", 2}});
    rij(db, "productimages", {{"ProductID", 3}, {"ImageBlob", Sql{"X'FFD8FF00'"}}});
    rij(db, "logos", {{"LogoID", 1}, {"Logo", Sql{"X'89504E470D0A1A0A00'"}}});
    rij(db, "calender", {{"ID", 1}, {"Start", 45000.5}, {"Options", 4}, {"ReminderMinutesBeforeStart", 10},
                         {"LabelColor", 8689404}});
    rij(db, "kostenplaats", {{"KostenPlaatsID", 50}, {"Omschrijving", "Auto"}});
    rij(db, "payments", {{"PaymentHandle", 1}, {"CompanyID", 1}, {"BetaalDatum", 45000}, {"ProjectID", 12}});
    rij(db, "paymentlines", {{"PaymentHandle", 1}, {"KostenPlaatsID", 50}, {"Aantal", 1}, {"EenheidsPrijsExclBTW", 10}});
    rij(db, "camtentries", {{"ReferenceStr", "R1"}, {"BookingDate", "2024-01-02"}, {"AmountValue", 5}});
    rij(db, "molliesettings", {{"ApiKey", "live_k"}});
    rij(db, "cardsmollie", {{"CardsHandle", 9}, {"MollieID", "tr_1"}, {"Status", "Betaald"}});
    rij(db, "peppolcompany", {{"CompanyID", 1}, {"ApiKey", "p"}});
    rij(db, "projecten", {{"ProjectID", 12}, {"ProjectNaam", "Verbouw"}, {"KlantID", 5}});
    rij(db, "projectbudget", {{"BudgetID", 1}, {"ProjectID", 12}, {"Niveau", 0}, {"BudgetBedrag", 1000}});
    rij(db, "urenritten", {{"IsRit", 0}, {"DateStart", 45000.5}, {"Tijdsduur", 2}, {"ProjectID", 12}, {"KlantID", 5},
                           {"MasterID", 900}});
    rij(db, "cardstermijnen", {{"CardsHandle", 9}, {"TermijnType", 1}, {"TermijnTypeValue", 50}});
    rij(db, "woosettings", {{"WebsiteURL", "winkel.nl"}});
    rij(db, "wooorders", {{"WooOrderID", 100}, {"Number", 1}});
    rij(db, "aantekeningen", {{"KlantID", 5}, {"Aantekening", "{\\rtf1 Notitie}"}});

    legacy::tot_versie(db, 39);
    EXPECT_EQ(legacy::tekst(db, "PRAGMA integrity_check"), "ok");
    auto s = db.prepare("PRAGMA foreign_key_check");
    ASSERT_TRUE(s);
    auto r = s->stap();
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r) << "foreign key fault in " << s->tekst(0);

    using legacy::getal;
    EXPECT_EQ(getal(db, "SELECT Voorraad FROM productvoorraad WHERE ProductID = 3"), 10);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM productsetregels"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM productafbeeldingen"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM opmaaklogo"), 1);
    EXPECT_EQ(getal(db, "SELECT Minuten FROM agendaherinneringen WHERE ID = 1"), 10);
    EXPECT_EQ(getal(db, "SELECT LabelID FROM calender WHERE ID = 1"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM uitgaveregels WHERE KostenplaatsID = 50"), 1);
    EXPECT_EQ(getal(db, "SELECT ProjectID FROM uitgaven"), 12);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM banktransacties"), 1);
    EXPECT_EQ(getal(db, "SELECT IsGeboekt FROM betaallinks"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM peppol WHERE SleutelUitVeldorix = 'p'"), 1);
    EXPECT_EQ(getal(db, "SELECT CardsHandle FROM uren"), 9);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM projectonderdelen"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM termijnen WHERE CardsHandle = 9"), 2);
    EXPECT_EQ(getal(db, "SELECT CardsHandle FROM woobestellingen"), 9);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM wooproducten WHERE ProductID = 3"), 1);
    EXPECT_EQ(legacy::tekst(db, "SELECT Tekst FROM aantekeningen"), "Notitie");
    EXPECT_EQ(legacy::tekst(db, "SELECT Omschrijving FROM cardlines"), "Caf\u00e9");
    // Rebuilt tables took their final names everywhere, references included.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%\\_v16%' ESCAPE '\\' "
                        "OR sql LIKE '%\\_v34%' ESCAPE '\\'"),
              0);
    // The triggers of the steps work on the final structure.
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys = ON"));
    ASSERT_TRUE(db.exec("INSERT INTO cardpayments (UniquePK, CardsHandle, BedragVoldaan) VALUES (77, 9, 1);"
                        "UPDATE banktransacties SET Status = 'verwerkt', CardsHandle = 9, BetalingID = 77;"
                        "DELETE FROM cardpayments WHERE UniquePK = 77;"));
    EXPECT_EQ(legacy::tekst(db, "SELECT Status || IFNULL(BetalingID, '-') FROM banktransacties"), "nieuw-");
    ASSERT_TRUE(db.exec("UPDATE uren SET CardsHandle = NULL"));
    EXPECT_EQ(getal(db, "SELECT IsGefactureerd FROM uren"), 0);
    EXPECT_FALSE(db.exec("DELETE FROM etiketvellen WHERE Code = 'rol-57x32'"));
}

}  // namespace
}  // namespace vz
