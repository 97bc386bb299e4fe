// Single steps on small legacy fixtures: the base structure with the rows a case needs.
#include <gtest/gtest.h>

#include "opwaardering/migratie.h"
#include "legacy.h"

namespace vz {
namespace {

using legacy::getal;
using legacy::rij;
using legacy::tekst;

using legacy::stap;

// Three spellings of one name become a single method that keeps the first spelling. The default
// flag sits on the second and third rows, once as -1 and once as 1, and passes to the merged
// method. The name of 60 characters is cut to 50.
TEST(Betaalwijzen, OudeNamenZonderHoofdletterVerschilEenStandaard) {
    Db db = legacy::basis(":memory:", false);
    rij(db, "cardpaymentmethods", {{"UniquePK", 1}, {"PaymentMethod", "pin"}});
    rij(db, "cardpaymentmethods", {{"UniquePK", 2}, {"PaymentMethod", "  Pin "}, {"IsDefault", legacy::Sql{"-1"}}});
    rij(db, "cardpaymentmethods", {{"UniquePK", 3}, {"PaymentMethod", "PIN"}, {"IsDefault", 1}});
    rij(db, "cardpaymentmethods", {{"UniquePK", 4}, {"PaymentMethod", std::string(60, 'x')}});
    auto v = stap(db, migratie_v20, 19);
    EXPECT_EQ(v["betaalwijzen"], Json::array({"pin (standaard)", std::string(50, 'x')}));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'cardpaymentmethods'"), 0);
}

// Without the old table the list is filled with three fixed names, and Bank is the default.
TEST(Betaalwijzen, ZonderOudeTabelDeDrieStandaard) {
    Db db = legacy::basis(":memory:", false);
    ASSERT_TRUE(db.exec("DROP TABLE cardpaymentmethods"));
    auto v = stap(db, migratie_v20, 19);
    EXPECT_EQ(v["betaalwijzen"], Json::array({"Bank (standaard)", "Pin", "Kas"}));
}

TEST(Logos, AfbeeldingNaKopEnKoppelingenZonderGaten) {
    Db db = legacy::basis(":memory:", false);
    rij(db, "company", {{"CompanyID", 1}});
    rij(db, "company", {{"CompanyID", 2}});
    // Logo 2: four bytes of header before a PNG signature; logo 3 no image; logo 5 an SVG.
    rij(db, "logos", {{"LogoID", 2}, {"LogoUserName", "Kop"}, {"Logo", legacy::Sql{"X'0102030489504E470D0A1A0A0000'"}}});
    rij(db, "logos", {{"LogoID", 3}, {"LogoUserName", "Briefpapier"}, {"Logo", legacy::Sql{"X'00112233'"}}});
    // The SVG sits behind an XML declaration and has its tag in capitals; it must still be
    // recognised as an image.
    rij(db, "logos", {{"LogoID", 5}, {"LogoUserName", "Svg"}, {"Logo", legacy::Sql{"CAST('<?xml?><SVG></SVG>' AS BLOB)"}}});
    rij(db, "companylogo", {{"UniquePK", 1}, {"CompanyID", 1}, {"LogoID", 2}});
    rij(db, "companylogo", {{"UniquePK", 2}, {"CompanyID", 1}, {"LogoID", 3}});
    rij(db, "companylogo", {{"UniquePK", 3}, {"CompanyID", 1}, {"LogoID", 5}});
    rij(db, "companylogo", {{"UniquePK", 4}, {"CompanyID", 2}, {"LogoID", 5}});
    auto v = stap(db, migratie_v5, 4);
    EXPECT_EQ(v["aantallen"]["logos"], 2);
    EXPECT_EQ(v["aantallen"]["bedrijven"], 2);
    // An unusable logo does not stop the step. It is reported with its number and name, and the
    // count of logos stays at 2.
    EXPECT_EQ(v["meldingen"],
              Json::array({"Logo 3 (Briefpapier) is geen afbeelding die VELDORIX ZEV kan tonen; niet overgenomen."}));
    // The stored data starts at the PNG signature, so the four header bytes 01 02 03 04 are gone.
    // Left in, they would keep the data from being a valid PNG.
    EXPECT_EQ(tekst(db, "SELECT hex(Data) || Mime FROM logo WHERE LogoID = 2"), "89504E470D0A1A0A0000image/png");
    EXPECT_EQ(tekst(db, "SELECT Mime FROM logo WHERE LogoID = 5"), "image/svg+xml");
    // Company 1 had logos 2, 3 and 5. With logo 3 gone, logo 5 moves up to place 2, so the order
    // has no gap. Logo 5 is shared and also stands first for company 2.
    EXPECT_EQ(tekst(db, "SELECT group_concat(CompanyID || ':' || Volgorde || ':' || LogoID, ' ') FROM "
                        "(SELECT * FROM opmaaklogo ORDER BY CompanyID, Volgorde)"),
              "1:1:2 1:2:5 2:1:5");
}

TEST(Agenda, HerinneringenMinutenEnReeksen) {
    Db db = legacy::basis(":memory:", false);
    // 1: 30 minutes given; 2: none, reminder one hour before; 3: three weeks before -> 15;
    // 4: a series at 45000.75; 5: a deleted occurrence keeps no reminder but loses its bit.
    rij(db, "calender", {{"ID", 1}, {"EventType", 0}, {"Options", 4}, {"Start", 45000.5}, {"ReminderDate", 45000.4},
                         {"ReminderMinutesBeforeStart", 30}});
    // One hour is 1/24 of a day, which has to come back as exactly 60 minutes. Options 6 also
    // holds a second bit, value 2, that must survive.
    rij(db, "calender", {{"ID", 2}, {"EventType", 0}, {"Options", 6}, {"Start", 45000.5},
                         {"ReminderDate", legacy::Sql{"45000.5 - 1.0/24"}}});
    rij(db, "calender", {{"ID", 3}, {"EventType", 0}, {"Options", 4}, {"Start", 45000.5}, {"ReminderDate", 44979.5}});
    rij(db, "calender", {{"ID", 4}, {"EventType", 1}, {"Options", 4}, {"Start", 45000.75}});
    rij(db, "calender", {{"ID", 5}, {"EventType", 3}, {"Options", 4}, {"Start", 45000.75}, {"ReminderDate", 45000.0}});
    auto v = stap(db, migratie_v13, 12);
    // Four reminders are made, and for three of them (2, 3 and 4) the minutes were not given but
    // had to be worked out or filled in.
    EXPECT_EQ(v, (Json{{"versie", 13}, {"herinneringen", 4}, {"minutenTeruggerekend", 3}}));
    // Appointment 3 lies 21 days or 30240 minutes ahead and falls back to 15. The series has no
    // reminder date, gets 15 as well, and is marked as handled up to 44999, the day before its
    // start at 45000.75. The deleted occurrence does not appear.
    EXPECT_EQ(tekst(db, "SELECT group_concat(ID || ':' || Minuten || ':' || IFNULL(AfgehandeldTot, '-'), ' ') FROM "
                        "(SELECT * FROM agendaherinneringen ORDER BY ID)"),
              "1:30:- 2:60:- 3:15:- 4:15:44999");
    // Bit value 4 in Options marks the old reminder. Once the reminders have their own table, both
    // the bit and the old date have to be gone from each row.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM calender WHERE (Options & 4) <> 0 OR ReminderDate IS NOT NULL"), 0);
    EXPECT_EQ(getal(db, "SELECT Options FROM calender WHERE ID = 2"), 2);
}

TEST(Agenda, KleurenWordenLabels) {
    Db db = legacy::basis(":memory:", false);
    rij(db, "calender", {{"ID", 1}, {"LabelColor", 8689404}});
    // The old number has blue in its highest byte and red in its lowest. 0x123456 is therefore red
    // 56, green 34, blue 12, which gives the label name "Kleur #563412" below.
    rij(db, "calender", {{"ID", 2}, {"LabelColor", 0x123456}});
    // This value gives no label and is not counted among the two appointments, but the column is
    // still emptied.
    rij(db, "calender", {{"ID", 3}, {"LabelColor", 536870911}});
    rij(db, "calender", {{"ID", 4}, {"LabelColor", 8689404}, {"CalenderResourceID", "r1"}});
    auto v = stap(db, migratie_v15, 14);
    // The first colour matches label 1, which is already there, so a single new label is made.
    EXPECT_EQ(v, (Json{{"versie", 15}, {"afspraken", 2}, {"nieuweLabels", 1}}));
    EXPECT_EQ(getal(db, "SELECT LabelID FROM calender WHERE ID = 1"), 1);
    EXPECT_EQ(tekst(db, "SELECT Naam || ' ' || Volgorde FROM agendalabels a JOIN calender c ON c.LabelID = a.ID "
                        "WHERE c.ID = 2"),
              "Kleur #563412 11");
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM calender WHERE LabelColor IS NOT NULL"), 1);  // only the other resource
}

TEST(Mollie, ZonderOudeTabellen) {
    Db db = legacy::basis(":memory:", false);
    ASSERT_TRUE(db.exec("DROP TABLE molliesettings; DROP TABLE cardsmollie;"));
    auto v = stap(db, migratie_v23, 22);
    // With both old tables missing the step still makes a settings row, so code that reads it
    // finds one. It is switched off, has a fresh SleutelID of 32 characters and holds no old key.
    EXPECT_EQ(v, (Json{{"versie", 23}, {"betaallinks", 0}, {"vanaf", 2}, {"sleutelUitVeldorix", false}}));
    EXPECT_EQ(getal(db, "SELECT IsActief = 0 AND GebruikVanaf = 2 AND IsToonQr = 1 AND length(SleutelID) = 32 "
                        "AND SleutelUitVeldorix IS NULL FROM mollie"),
              1);
}

TEST(Mollie, InstellingenEnLinks) {
    Db db = legacy::basis(":memory:", false);
    // Payment links are on but the account is not verified, so the new row is inactive. The key
    // loses its blanks, and the negative starting amount of -3 becomes 0.
    rij(db, "molliesettings", {{"UniquePK", 1}, {"IsUseBetaallinks", 1}, {"IsAccountVerified", 0}, {"ApiKey", " live_x "},
                               {"GebruikVanaf", -3}});
    rij(db, "cards", {{"CardsHandle", 7}});
    rij(db, "cardsmollie", {{"UniquePK", 1}, {"CardsHandle", 7}, {"MollieID", " pl_1"}, {"Status", "Open"}});
    // After trimming, this is the same ID as in the row before. One link remains, and its status
    // follows this row, not the earlier "Open".
    rij(db, "cardsmollie", {{"UniquePK", 2}, {"CardsHandle", 7}, {"MollieID", "pl_1 "}, {"Status", "Geannuleerd"}});
    rij(db, "cardsmollie", {{"UniquePK", 3}, {"CardsHandle", 7}, {"MollieID", "tr_2"}, {"Status", "Geannuleerd"}});
    rij(db, "cardsmollie", {{"UniquePK", 4}, {"CardsHandle", 7}, {"MollieID", "tr_3"}, {"Status", "Betaald"}});
    // Card 99 does not exist, so its link is dropped. Five rows, less this one and the duplicate,
    // give the 3 in the report.
    rij(db, "cardsmollie", {{"UniquePK", 5}, {"CardsHandle", 99}, {"MollieID", "tr_4"}, {"Status", "Open"}});
    auto v = stap(db, migratie_v23, 22);
    EXPECT_EQ(v, (Json{{"versie", 23}, {"betaallinks", 3}, {"vanaf", 0.0}, {"sleutelUitVeldorix", true}}));
    // The same old status "Geannuleerd" becomes archived for an ID that starts with pl_ and
    // canceled for one that starts with tr_. A paid link is marked as booked at once.
    EXPECT_EQ(tekst(db, "SELECT group_concat(MollieID || ':' || Status || ':' || IsGeboekt, ' ') FROM "
                        "(SELECT * FROM betaallinks ORDER BY MollieID)"),
              "pl_1:archived:0 tr_2:canceled:0 tr_3:paid:1");
    EXPECT_EQ(tekst(db, "SELECT IsActief || SleutelUitVeldorix FROM mollie"), "0live_x");
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('molliesettings', 'cardsmollie')"), 0);
}

TEST(Mollie, OudeSchakelaarsAlsTekstOfMinEen) {
    // Waarde can hold a number as well as a piece of SQL, so one table can mix both ways of
    // storing a switch.
    struct Geval {
        legacy::Waarde aan, geverifieerd, qr;
        const char* sleutel;
        const char* verwacht;  // IsActief, IsToonQr
    };
    // In the first case 'True' and -1 count as on and 'False' as off. The last case has both
    // switches on but a key of blanks, and that alone keeps it inactive.
    const Geval gevallen[] = {
        {legacy::Sql{"'True'"}, -1, legacy::Sql{"'False'"}, "k", "10"},
        {legacy::Sql{"'False'"}, 1, 1, "k", "01"},
        {1, 1, 0, "   ", "00"},
    };
    for (const auto& g : gevallen) {
        // Each case gets a new database, because the step removes the old settings table that it
        // reads.
        Db db = legacy::basis(":memory:", false);
        rij(db, "molliesettings", {{"UniquePK", 1}, {"IsUseBetaallinks", g.aan}, {"IsAccountVerified", g.geverifieerd},
                                   {"IsShowQrCode", g.qr}, {"ApiKey", g.sleutel}});
        stap(db, migratie_v23, 22);
        EXPECT_EQ(tekst(db, "SELECT IsActief || IsToonQr FROM mollie"), g.verwacht) << g.verwacht;
    }
}

TEST(Talen, AlleenEenLegeLijstWordtGevuld) {
    Db db = legacy::basis(":memory:", false);
    EXPECT_EQ(stap(db, migratie_v39, 38), (Json{{"versie", 39}, {"talen", 3}}));
    // The second run starts from 38 again on the same database. It finds the three languages of
    // the first run and adds none.
    EXPECT_EQ(stap(db, migratie_v39, 38), (Json{{"versie", 39}, {"talen", 0}}));
}

TEST(Teksten, KolommenOnderDeFactuurWeg) {
    Db db = legacy::basis(":memory:", false);
    // One of the three columns is removed beforehand. The step has to skip it without an error and
    // report the two it really dropped.
    legacy::kolom_weg(db, "reportlanguage", "TekstAanmaning");
    auto v = stap(db, migratie_v26, 25);
    EXPECT_EQ(v["kolommen"], Json::array({"TekstHerinnering", "TekstIngebrekestelling"}));
    // IntroTekstAanmaning looks like a dropped column by name but has to stay.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_table_info('reportlanguage') WHERE name = 'IntroTekstAanmaning'"), 1);
}

TEST(Etiketten, TweeKeerMakenGeeftGeenDubbeleRijen) {
    Db db = legacy::basis(":memory:", false);
    EXPECT_EQ(stap(db, migratie_v31, 30), (Json{{"stap", "etiketten"}, {"vellen", 16}}));
    // The second run reports 16 sheets again, unlike the language step, which reports 0 for a list
    // that is already filled.
    EXPECT_EQ(stap(db, migratie_v31, 30)["vellen"], 16);
    EXPECT_EQ(tekst(db, "SELECT e.Code || ' ' || i.Binnenmarge FROM etiketinstellingen i JOIN etiketvellen e "
                        "ON e.ID = i.VelID WHERE i.Soort = 'product'"),
              "a4-3x7-63x38 3.0");
    // The database itself refuses to delete this sheet, so the rule holds for each piece of code
    // that uses the table.
    EXPECT_FALSE(db.exec("DELETE FROM etiketvellen WHERE Code = 'rol-57x32'"));
}

}  // namespace
}  // namespace vz
