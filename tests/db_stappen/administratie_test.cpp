// Expenses, bank, Peppol, hours and trips on small legacy fixtures.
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

TEST(Uitgaven, ZonderOudeTabellenAlleenDeVersie) {
    Db db = legacy::basis(":memory:", false);
    for (auto t : {"kostenplaats", "payments", "paymentlines", "paymentsbijlagen", "paymentstatus"}) legacy::tabel_weg(db, t);
    EXPECT_EQ(stap(db, migratie_v22, 21), (Json{{"versie", 22}}));
}

TEST(Uitgaven, KostenplaatsenUitgavenRegelsBijlagenInbox) {
    Db db = legacy::basis(":memory:", false);
    rij(db, "company", {{"CompanyID", 1}});
    rij(db, "kostenplaats", {{"KostenPlaatsID", 1}, {"Code", ""}, {"Omschrijving", "Auto"}});
    rij(db, "kostenplaats", {{"KostenPlaatsID", 2}, {"Code", "4100"}, {"Omschrijving", "Auto"}});
    rij(db, "kostenplaats", {{"KostenPlaatsID", 3}, {"Code", ""}, {"Omschrijving", ""}});
    rij(db, "kostenplaats", {{"KostenPlaatsID", 4}, {"Code", "S"}, {"IsSystemField", Sql{"'True'"}}});
    rij(db, "payments", {{"PaymentHandle", 240}, {"PaymentMasterID", 17}, {"CompanyID", 1}, {"PaymentStatus", 0},
                         {"BetaalDatum", 45000}, {"Titel", " Brandstof "}});
    rij(db, "payments", {{"PaymentHandle", 241}, {"PaymentMasterID", 18}, {"CompanyID", 9}, {"PaymentStatus", 2}});
    rij(db, "paymentlines", {{"UniquePK", 1}, {"PaymentHandle", 240}, {"KostenPlaatsID", 4}, {"Aantal", 3},
                             {"EenheidsPrijsExclBTW", 10}, {"EenheidsBtwPercentage", 21}, {"TotaalPrijsInclBTW", 36.31},
                             {"IsBtwAftrekbaar", -1}});
    rij(db, "paymentlines", {{"UniquePK", 2}, {"PaymentHandle", 240}, {"KostenPlaatsID", 2}, {"Aantal", 3},
                             {"EenheidsPrijsExclBTW", 10}, {"EenheidsBtwPercentage", 21}, {"TotaalPrijsInclBTW", 36.304}});
    rij(db, "paymentlines", {{"UniquePK", 3}, {"PaymentHandle", 999}});
    rij(db, "paymentsbijlagen", {{"PaymentHandle", 240}, {"FileName", " "}, {"Attachment", Sql{"X'01'"}}});
    rij(db, "paymentsbijlagen", {{"PaymentHandle", 240}, {"FileName", "leeg"}, {"Attachment", Sql{"X''"}}});
    rij(db, "peppolinbox", {{"MessageID", "a"}, {"PaymentMasterID", 17}, {"XmlContent", legacy::Bytes{{1}}}});
    rij(db, "peppolinbox", {{"MessageID", "b"}, {"PaymentMasterID", 55}, {"XmlContent", legacy::Bytes{{1}}}});
    auto v = stap(db, migratie_v22, 21);
    EXPECT_EQ(v, (Json{{"versie", 22}, {"kostenplaatsen", 3}, {"zonderDatum", 1}, {"uitgaven", 2}, {"regels", 2},
                       {"regelsZonderUitgave", 1}, {"prijsAangepast", 1}, {"bijlagen", 1}, {"peppolGeboekt", 1}}));
    EXPECT_EQ(tekst(db, "SELECT group_concat(Naam, '|') FROM (SELECT Naam FROM kostenplaatsen ORDER BY ID)"),
              "Auto|4100 - Auto|?");
    EXPECT_EQ(tekst(db, "SELECT Datum || IsBetaald || IFNULL(CompanyID, '-') || Titel FROM uitgaven WHERE ID = 240"),
              "2023-03-1501Brandstof");
    EXPECT_EQ(getal(db, "SELECT IsBetaald + (CompanyID IS NULL) FROM uitgaven WHERE ID = 241"), 2);
    EXPECT_EQ(tekst(db, "SELECT TotaalInclBTW || ' ' || IFNULL(KostenplaatsID, '-') || ' ' || IsBtwAftrekbaar FROM uitgaveregels WHERE ID = 1"),
              "36.31 - 1");
    EXPECT_EQ(tekst(db, "SELECT PrijsExclBTW || ' ' || KostenplaatsID FROM uitgaveregels WHERE ID = 2"), "10.0 2");
    EXPECT_EQ(tekst(db, "SELECT Bestandsnaam FROM uitgavebijlagen"), "bijlage");
    EXPECT_EQ(tekst(db, "SELECT group_concat(PaymentMasterID, ' ') FROM (SELECT * FROM peppolinbox ORDER BY MessageID)"), "240 -1");
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('payments', 'paymentlines', 'kostenplaats')"), 0);
}

TEST(Bank, TransactiesEnTeNegerenRekeningen) {
    Db db = legacy::basis(":memory:", false);
    ASSERT_TRUE(db.exec("ALTER TABLE camtentries ADD COLUMN CardsHandle INTEGER"));
    rij(db, "cards", {{"CardsHandle", 3}});
    rij(db, "camtentries", {{"UniquePK", 1}, {"ReferenceStr", "R1"}, {"BookingDate", "2024-01-02"}, {"AmountValue", 5},
                            {"RegelStatus", 1}});
    rij(db, "camtentries", {{"UniquePK", 2}, {"ReferenceStr", " R1 "}, {"BookingDate", "2024-01-03"}, {"AmountValue", 7},
                            {"RegelStatus", 3}, {"CardsHandle", 3}, {"AccountIBAN", "nl91 abna 0417 1643 00"}});
    rij(db, "camtentries", {{"UniquePK", 3}, {"ReferenceStr", " "}, {"BookingDate", "2024-01-03"}});
    rij(db, "camtentries", {{"UniquePK", 4}, {"ReferenceStr", "R4"}, {"BookingDate", "1899-01-03"}});
    rij(db, "camtibanignore", {{"UniquePK", 1}, {"IBAN", "nl91 abna 0417 1643 00"}, {"Naam", " Eigen "}});
    rij(db, "camtibanignore", {{"UniquePK", 2}, {"IBAN", "NL91ABNA0417164300"}});
    auto v = stap(db, migratie_v24, 23);
    EXPECT_EQ(v, (Json{{"versie", 24}, {"banktransacties", 1}, {"ibanNegeren", 1}}));
    EXPECT_EQ(tekst(db, "SELECT Referentie || Datum || Bedrag || Status || CardsHandle || Rekening || Valuta || "
                        "IFNULL(UitgaveID, '-') FROM banktransacties"),
              "R12024-01-037.0genegeerd3NL91ABNA0417164300EUR-");
    EXPECT_EQ(tekst(db, "SELECT Iban || Naam FROM bankibannegeren"), "NL91ABNA0417164300Eigen");
    // Deleting the payment a transaction created frees the transaction again.
    ASSERT_TRUE(db.exec("UPDATE banktransacties SET Status = 'verwerkt', BetalingID = 77"));
    rij(db, "cardpayments", {{"UniquePK", 77}, {"Cardshandle", 3}});
    ASSERT_TRUE(db.exec("DELETE FROM cardpayments WHERE UniquePK = 77"));
    EXPECT_EQ(tekst(db, "SELECT Status || IFNULL(CardsHandle, '-') || IFNULL(BetalingID, '-') FROM banktransacties"), "nieuw--");
}

TEST(Peppol, SleutelVanDeOudsteRijMetSleutel) {
    Db db = legacy::basis(":memory:", false);
    rij(db, "company", {{"CompanyID", 1}});
    rij(db, "peppolcompany", {{"UniquePK", 1}, {"CompanyID", 1}, {"ApiKey", " k1 "}, {"ValidatedBtwNummer", "NL1"}});
    rij(db, "peppolcompany", {{"UniquePK", 2}, {"CompanyID", 1}, {"ApiKey", ""}});
    rij(db, "peppolcompany", {{"UniquePK", 3}, {"CompanyID", 8}, {"ApiKey", "k8"}});
    EXPECT_EQ(stap(db, migratie_v25, 24), (Json{{"stap", "peppol"}, {"sleutels", 1}}));
    EXPECT_EQ(tekst(db, "SELECT SleutelUitVeldorix || GecontroleerdBtw || length(SleutelID) FROM peppol"), "k1NL132");
    // Running it again over the new tables adds nothing.
    EXPECT_EQ(stap(db, migratie_v25, 24), (Json{{"stap", "peppol"}, {"sleutels", 0}}));
}

TEST(Uren, LegeDatabase) {
    Db db = legacy::basis(":memory:", false);
    for (auto t : {"projecten", "urenritten", "urenrittentarieven"}) legacy::tabel_weg(db, t);
    EXPECT_EQ(stap(db, migratie_v27, 26), (Json{{"versie", 27}, {"uurTarief", 65}, {"kmTarief", 0.23}, {"uren", 0},
                                               {"ritten", 0}, {"gefactureerd", 0}}));
}

TEST(Uren, ProjectenUrenEnRitten) {
    Db db = legacy::basis(":memory:", false);
    ASSERT_TRUE(db.exec("ALTER TABLE urenritten ADD COLUMN CardsHandle INTEGER"));
    rij(db, "urenrittentarieven", {{"UurTarief", -5}, {"KilometerTarief", 0}});
    rij(db, "klanten", {{"KlantID", 4}});
    rij(db, "klanten", {{"KlantID", 7}});
    for (int i = 0; i < 3; ++i) {
        rij(db, "cards", {{"CardsHandle", 100 + i}, {"ProjectID", 12}, {"KlantID", 7}});
        rij(db, "cards", {{"CardsHandle", 200 + i}, {"ProjectID", 12}, {"KlantID", 4}});
    }
    rij(db, "projecten", {{"ProjectID", 12}, {"ProjectNaam", " "}, {"KlantID", 55}, {"ProjectStatusID", 2}});
    rij(db, "projecten", {{"ProjectID", 0}, {"ProjectNaam", "nul"}});
    rij(db, "projecten", {{"ProjectID", 13}, {"ProjectNaam", "Rtf"}, {"Opmerkingen", "{\\rtf1 Hallo\\par wereld}"},
                          {"ProjectStatusID", 1}});
    rij(db, "urenritten", {{"UniquePK", 1}, {"IsRit", 0}, {"DateStart", 45000.5}, {"Tijdsduur", 1}, {"ProjectID", 12},
                           {"CardsHandle", 100}});
    rij(db, "urenritten", {{"UniquePK", 2}, {"IsRit", 0}, {"DateStart", Sql{"45000 + 23.5/24"}}, {"Tijdsduur", 1}});
    rij(db, "urenritten", {{"UniquePK", 3}, {"IsRit", 0}, {"DateStart", 0}, {"Jaar", 2022}, {"Maand", 5}});
    rij(db, "urenritten", {{"UniquePK", 4}, {"IsRit", 0}, {"DateStart", 0}, {"Jaar", 0}});
    rij(db, "urenritten", {{"UniquePK", 5}, {"IsRit", Sql{"'True'"}}, {"DateStart", 45000}, {"BeginstandTeller", 1000},
                           {"EindstandTeller", 1100}, {"AfstandEnkeleReis", 12}, {"IsZakelijkeRit", 1}});
    rij(db, "urenritten", {{"UniquePK", 6}, {"IsRit", -1}, {"DateStart", 45000}, {"AfstandEnkeleReis", 12},
                           {"IsRetour", 1}, {"IsZakelijkeRit", 0}, {"PriveKilometers", 5}});
    auto v = stap(db, migratie_v27, 26);
    EXPECT_EQ(v, (Json{{"versie", 27}, {"uurTarief", 65}, {"kmTarief", 0}, {"projecten", 2}, {"zonderDatum", 1},
                       {"uren", 3}, {"ritten", 2}, {"gefactureerd", 1}}));
    EXPECT_EQ(tekst(db, "SELECT Naam || ' ' || KlantID || ' ' || Status FROM projecten WHERE ID = 12"), "Project 12 4 open");
    EXPECT_EQ(tekst(db, "SELECT Opmerkingen || ' ' || Status FROM projecten WHERE ID = 13"), "Hallo\nwereld afgerond");
    EXPECT_EQ(tekst(db, "SELECT group_concat(Datum || '/' || IFNULL(Begin, '-') || '/' || IFNULL(Eind, '-') || '/' || Minuten, ' ') "
                        "FROM (SELECT * FROM uren ORDER BY Datum, ID)"),
              "2022-05-01/-/-/0 2023-03-15/12:00/13:00/60 2023-03-15/23:30/-/60");
    EXPECT_EQ(tekst(db, "SELECT group_concat(Kilometers || '/' || IsDeclarabel || '/' || PriveKilometers, ' ') "
                        "FROM (SELECT * FROM ritten ORDER BY ID)"),
              "100.0/1/0.0 24.0/0/0.0");
    // Taking a line off the invoice makes the entry invoiceable again.
    ASSERT_TRUE(db.exec("UPDATE uren SET CardsHandle = NULL WHERE CardsHandle = 100"));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM uren WHERE IsGefactureerd = 1"), 0);
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

// SQLite's date() passes an impossible day such as 31 February unchanged; the steps treat
// such a legacy date as no date instead of writing it.
TEST(OnmogelijkeDatum, TeltAlsGeenDatum) {
    {
        Db db = legacy::basis(":memory:", false);
        rij(db, "payments", {{"PaymentHandle", 1}, {"BetaalDatum", "2023-02-31"}});
        auto v = stap(db, migratie_v22, 21);
        EXPECT_EQ(v["zonderDatum"], 1);
        EXPECT_EQ(getal(db, "SELECT Datum = date('now', 'localtime') FROM uitgaven"), 1);
    }
    {
        Db db = legacy::basis(":memory:", false);
        ASSERT_TRUE(db.exec("ALTER TABLE camtentries ADD COLUMN CardsHandle INTEGER"));
        rij(db, "camtentries", {{"ReferenceStr", "R1"}, {"BookingDate", "2024-02-31"}});
        rij(db, "camtentries", {{"ReferenceStr", "R2"}, {"BookingDate", "2024-02-29"}});
        EXPECT_EQ(stap(db, migratie_v24, 23)["banktransacties"], 1);
        EXPECT_EQ(tekst(db, "SELECT Datum FROM banktransacties"), "2024-02-29");
    }
    {
        Db db = legacy::basis(":memory:", false);
        rij(db, "cards", {{"CardsHandle", 1}});
        rij(db, "cardstermijnen", {{"CardsHandle", 1}, {"TermijnType", 1}, {"TermijnTypeValue", 10},
                                   {"TermijnDatum", "2023-04-31"}});
        stap(db, migratie_v28, 27);
        EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM termijnen WHERE Datum IS NULL"), 2);
    }
}

}  // namespace
}  // namespace vz
