// Memo and text steps: document texts, settings texts, customer notes; and the calendar
// settings, users, schedules and small structure steps.
#include <gtest/gtest.h>

#include "opwaardering/migratie.h"
#include "opwaardering/stap_haken.h"
#include "kern/rtf.h"
#include "kern/taal.h"
#include "legacy.h"

namespace vz {
namespace {

using legacy::Bytes;
using legacy::getal;
using legacy::rij;
using legacy::Sql;
using legacy::tekst;

using legacy::stap;

// A database at version 2: the customer tables of this program, the rest legacy.
Db op_versie_2() {
    Db db = legacy::basis(":memory:", false);
    legacy::tot_versie(db, 2);
    return db;
}

// A document text can exist twice: in cards and as RTF in cardsblobs. The step has to choose per
// document, and the four cards cover the choices. The RTF is taken when the card's own text is
// empty or says the same words, since it also carries the formatting; otherwise the card's text
// stays.
TEST(Memos, Documentteksten) {
    Db db = op_versie_2();
    // 1: empty intro, RTF copy; 2: the copy carries the same words; 3: other words; 4: two copies.
    rij(db, "cards", {{"CardsHandle", 1}, {"IntroTekst", ""}, {"AfsluitTekst", "Groet"}});
    rij(db, "cards", {{"CardsHandle", 2}, {"IntroTekst", "Hallo wereld"}});
    rij(db, "cards", {{"CardsHandle", 3}, {"IntroTekst", "Iets anders"}});
    rij(db, "cards", {{"CardsHandle", 4}, {"IntroTekst", ""}});
    rij(db, "cardsblobs", {{"Cardshandle", 1}, {"IntroTekst", "{\\rtf1 {\\b Vet}}"}});
    rij(db, "cardsblobs", {{"Cardshandle", 2}, {"IntroTekst", "{\\rtf1 Hallo, wereld!\\par}"}});
    rij(db, "cardsblobs", {{"Cardshandle", 3}, {"IntroTekst", "{\\rtf1 Hallo}"}});
    rij(db, "cardsblobs", {{"Cardshandle", 4}, {"IntroTekst", "{\\rtf1 Oud}"}});
    rij(db, "cardsblobs", {{"Cardshandle", 4}, {"IntroTekst", "{\\rtf1 Nieuw}"}});
    // A memo in Windows-1252, one that is already in the rich form, and a number.
    rij(db, "cardlines", {{"CardsHandle", 1}, {"Omschrijving", Sql{"CAST(X'48E9' AS TEXT)"}}});
    rij(db, "cardlines", {{"CardsHandle", 1}, {"Omschrijving", "al rijk"}, {"Aantekening", 5}});
    auto v = stap(db, migratie_v8, 7);
    // Cards 1, 2 and 4 take their intro from the RTF copy; card 3 keeps its own.
    EXPECT_EQ(v["uitRtf"], 3);
    EXPECT_EQ(v["documenten"], 3);
    // One of the two lines is rewritten. "al rijk" needs no change, and the number in Aantekening
    // does not make the row count.
    EXPECT_EQ(v["regels"], 1);
    EXPECT_EQ(tekst(db, "SELECT IntroTekst FROM cards WHERE CardsHandle = 1"), "<b>Vet</b>");
    // The comma and exclamation mark do not make the words different, so the RTF version replaces
    // the plain one.
    EXPECT_EQ(tekst(db, "SELECT IntroTekst FROM cards WHERE CardsHandle = 2"), rtf_naar_html("{\\rtf1 Hallo, wereld!\\par}"));
    EXPECT_EQ(tekst(db, "SELECT IntroTekst FROM cards WHERE CardsHandle = 3"), "Iets anders");
    // With two copies for one card, the one added last is used.
    EXPECT_EQ(tekst(db, "SELECT IntroTekst FROM cards WHERE CardsHandle = 4"), "Nieuw");
    EXPECT_EQ(tekst(db, "SELECT Omschrijving FROM cardlines ORDER BY UniquePK LIMIT 1"), "H\u00e9");
}

TEST(Memos, VeleRegelsInDelen) {
    Db db = op_versie_2();
    // One transaction around the inserts saves a commit for each of the 5003 rows.
    ASSERT_TRUE(db.exec("BEGIN"));
    for (int i = 0; i < 5003; ++i) rij(db, "cardlines", {{"CardsHandle", 1}, {"Omschrijving", "regel\r\ntwee"}});
    ASSERT_TRUE(db.exec("COMMIT"));
    auto v = stap(db, migratie_v8, 7);
    EXPECT_EQ(v["regels"], 5003);
    // One distinct value over all rows proves that none was passed over; the next check proves
    // that this value is the converted one. A row missed between two batches would show up here as
    // a second value.
    EXPECT_EQ(getal(db, "SELECT COUNT(DISTINCT Omschrijving) FROM cardlines"), 1);
    EXPECT_EQ(tekst(db, "SELECT Omschrijving FROM cardlines LIMIT 1"), rtf_naar_html("regel\r\ntwee"));
}

TEST(Memos, Instellingsteksten) {
    Db db = legacy::basis(":memory:", false);
    // Without its text column the emailfooter table has nothing to convert. The step must report 0
    // for it and not fail on the missing column.
    legacy::kolom_weg(db, "emailfooter", "FooterText");
    // The RTF is stored as a blob with a NUL at the end. The result has to be of type text and
    // without that NUL. The closing text already has markup and is left as it is.
    rij(db, "reportlanguage", {{"DefaultIntroTekst", Sql{"CAST('{\\rtf1 Beste\\par klant}' || char(0) AS BLOB)"}},
                               {"DefaultAfsluitTekst", "al <b>rijk</b>"}});
    rij(db, "companyvoorwaarden", {{"Voorwaarden", Bytes{{'r', 'e', 'g', 'e', 'l'}}}});
    // White space before the opening brace must not stop the text from being recognised as RTF.
    rij(db, "templates", {{"Template", " \n {\\rtf1 Sjabloon}"}});
    auto v = stap(db, migratie_v10, 9);
    EXPECT_EQ(v, (Json{{"versie", 10}, {"aantallen", {{"reportlanguage", 1}, {"companyvoorwaarden", 1}, {"emailfooter", 0}}}}));
    EXPECT_EQ(tekst(db, "SELECT typeof(DefaultIntroTekst) || ':' || DefaultIntroTekst FROM reportlanguage"),
              "text:" + rtf_naar_html("{\\rtf1 Beste\\par klant}"));
    // The query joins the type and the content, so "textregel" means that the blob became the text
    // "regel".
    EXPECT_EQ(tekst(db, "SELECT typeof(Voorwaarden) || Voorwaarden FROM companyvoorwaarden"), "textregel");
    EXPECT_EQ(stap(db, migratie_v11, 10), (Json{{"versie", 11}, {"aantallen", {{"templates", 1}}}}));
    EXPECT_EQ(tekst(db, "SELECT Template FROM templates"), "Sjabloon");
    // A second pass over converted data writes nothing.
    EXPECT_EQ(stap(db, migratie_v12, 11), (Json{{"versie", 12}, {"aantallen", {{"reportlanguage", 0}, {"companyvoorwaarden", 0},
                                                                                 {"emailfooter", 0}, {"templates", 0}}}}));
}

TEST(Aantekeningen, OudeNotitiesWordenAantekeningen) {
    Db db = op_versie_2();
    rij(db, "klanten", {{"KlantID", 1}});
    rij(db, "klanten", {{"KlantID", 2}});
    rij(db, "klanten", {{"KlantID", 3}});
    // This attachment takes the name that the step wants to use for customer 2, in other capitals.
    // The new file therefore gets "(2)" in its name, as checked below.
    ASSERT_TRUE(db.exec("INSERT INTO klantbijlagen (KlantID, Naam, Inhoud) VALUES (2, 'aantekeningen uit veldorix.RTF', X'00')"));
    // The revision date is 29 February 2019, a day that does not exist. The moment of the note has
    // to come from the creation time, 2018-05-06 07:08.
    rij(db, "aantekeningen", {{"KlantID", 1}, {"Aantekening", "{\\rtf1{\\info{\\revtim\\yr2019\\mo2\\dy29}"
                                                              "{\\creatim\\yr2018\\mo5\\dy6\\hr7\\min8}}Bel terug}"}});
    // The note holds a picture and no text. The original goes along as an attachment, so the
    // picture is not lost, and the note still counts as taken over.
    rij(db, "aantekeningen", {{"KlantID", 2}, {"Aantekening", "{\\rtf1{\\pict 0102}}"}});
    rij(db, "aantekeningen", {{"KlantID", 3}, {"Aantekening", "{\\rtf1 }"}});
    rij(db, "aantekeningen", {{"KlantID", 9}, {"Aantekening", "weg"}});
    auto v = stap(db, migratie_v33, 32);
    // The four old notes are all accounted for: two taken over, one empty and one for customer 9,
    // who does not exist.
    EXPECT_EQ(v, (Json{{"stap", "aantekeningen"}, {"overgenomen", 2}, {"metDatumUitRtf", 1}, {"metOrigineelAlsBijlage", 1},
                       {"leeg", 1}, {"zonderKlant", 1}}));
    // The table keeps its name but has new columns after the step, so old and new code cannot read
    // the same rows.
    EXPECT_EQ(tekst(db, "SELECT Moment || '|' || Titel || '|' || Tekst FROM aantekeningen WHERE KlantID = 1"),
              "2018-05-06 07:08|Aantekeningen uit VELDORIX|Bel terug");
    EXPECT_EQ(tekst(db, "SELECT Naam FROM aantekeningbijlagen"), "Aantekeningen uit VELDORIX (2).rtf");
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM klantbijlagen WHERE KlantID = 2"), 2);
    auto w = stap(db, migratie_v34, 33);
    // The next step counts the two notes that were made here and adds the columns Geheim and
    // Verwijderd.
    EXPECT_EQ(w, (Json{{"versie", 34}, {"aantekeningen", 2}}));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM aantekeningbeveiliging WHERE ID = 1 AND Vergrendelen = 15"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_table_info('aantekeningen') WHERE name IN ('Geheim', 'Verwijderd')"), 2);
}

TEST(Agenda, Instellingen) {
    Db db = legacy::basis(":memory:", false);
    legacy::tabel_weg(db, "calendersettings");
    // The row with UniquePK 1 decides, although it is inserted second; row 2 would have switched
    // birthdays and reminders on. Its NULL values take the defaults, on for due dates and off for
    // birthdays, while its 0 for reminders is kept.
    ASSERT_TRUE(db.exec("CREATE TABLE calendersettings (UniquePK INTEGER PRIMARY KEY, IsAddCardToCalendar BOOLEAN, "
                        "IsShowVerjaardagInCalender BOOLEAN, IsUseReminders BOOLEAN);"
                        "INSERT INTO calendersettings VALUES (2, 1, 1, 1), (1, NULL, NULL, 0);"));
    EXPECT_EQ(stap(db, migratie_v14, 13),
              (Json{{"versie", 14}, {"vervaldata", true}, {"verjaardagen", false}, {"herinneringen", false}}));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'calendersettings'"), 0);
    // The first run removed the old table, so this one has no row to read and gives the defaults,
    // with reminders on.
    EXPECT_EQ(stap(db, migratie_v14, 13),
              (Json{{"versie", 14}, {"vervaldata", true}, {"verjaardagen", false}, {"herinneringen", true}}));
}

TEST(Gebruikers, BeheerderInDeTaalVanDeVraag) {
    for (auto [taal, naam] : {std::pair{NL, "Beheerder"}, std::pair{EN, "Administrator"}, std::pair{DE, "Administrator"}}) {
        Db db = legacy::basis(":memory:", false);
        // The role name is written into the database while the step runs, so it is the language at
        // that moment that counts. The empty last argument passes no hook, which is accepted here
        // because there are no old users.
        auto v = met_taal(taal, [&] { return stap(db, migratie_v35, 34, {}); });
        EXPECT_EQ(v, (Json{{"versie", 35}, {"gebruikers", 0}}));
        EXPECT_EQ(tekst(db, "SELECT Naam FROM rollen WHERE RolID = 1"), naam);
        EXPECT_FALSE(db.exec("INSERT INTO gebruikers (Naam, LoginNaam, Wachtwoord, RolID, Aangemaakt) "
                             "VALUES ('a', 'a', 'geheim', 1, '')"));
        EXPECT_EQ(stap(db, migratie_gebruikers_email, 37), (Json{{"versie", 38}}));
        // Run again from 37, the step must not fail on what the first run already made.
        EXPECT_EQ(stap(db, migratie_gebruikers_email, 37), (Json{{"versie", 38}}));
    }
}

// This hook copies nothing and reports a fixed two, so the test can see that the step passes the
// number on.
Uitkomst<std::int64_t> twee_overgenomen(Db&) { return 2; }

TEST(Gebruikers, OudeGebruikersVragenHetOvernemenEnWachtwoordenGaanWeg) {
    Db db = legacy::basis(":memory:", false);
    rij(db, "loginusers", {{"LoginUserID", 1}, {"LoginNaam", " ROOT "}, {"Password", "x"}});
    rij(db, "loginusers", {{"LoginUserID", 2}, {"LoginNaam", "kassa"}, {"Password", "geheim"}});
    ASSERT_TRUE(db.exec("PRAGMA user_version = 34"));
    // The step is called directly because it has to fail. There are old users but no hook to take
    // them over, and the error must name the part that is needed.
    auto zonder = migratie_v35(db, {});
    ASSERT_FALSE(zonder);
    EXPECT_NE(zonder.error().find("Gebruikers en rollen (gebruikers)"), std::string::npos);

    Db db2 = legacy::basis(":memory:", false);
    rij(db2, "loginusers", {{"LoginUserID", 2}, {"LoginNaam", "kassa"}, {"Password", "geheim"}});
    // There is one old user but the report says 2, so the number comes from the hook and not from
    // a count of loginusers.
    EXPECT_EQ(stap(db2, migratie_v35, 34, {.gebruikers_overnemen = twee_overgenomen}), (Json{{"versie", 35}, {"gebruikers", 2}}));
    // The old row remains, but its password is emptied once the users have been taken over.
    EXPECT_EQ(tekst(db2, "SELECT Password FROM loginusers"), "");
}

TEST(Planning, LeegAlleenTabellenEnView) {
    Db db = legacy::basis(":memory:", false);
    // Even without this column the step must get through. The planning row holds nothing to
    // convert, so both counts are 0 and the old row stays.
    legacy::kolom_weg(db, "cardplanning", "IngeplandInterval");
    rij(db, "cards", {{"CardsHandle", 1}});
    rij(db, "cardplanning", {{"Cardshandle", 1}});
    EXPECT_EQ(stap(db, migratie_v36, 35, {}), (Json{{"versie", 36}, {"planningen", 0}, {"concepten", 0}}));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'view' AND name = 'factuurstand'"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM cardplanning"), 1);
}

TEST(Kleine, StapZonderGegevens) {
    Db db = legacy::basis(":memory:", false);
    EXPECT_EQ(stap(db, migratie_v6, 5), (Json{{"versie", 6}}));
    EXPECT_EQ(stap(db, migratie_v30, 29), (Json{{"stap", "bulk-e-mail"}}));
    EXPECT_EQ(stap(db, migratie_v30, 29), (Json{{"stap", "bulk-e-mail"}}));
    EXPECT_FALSE(db.exec("INSERT INTO bulkmails (IsSjabloon, Naam, AangemaaktOp) VALUES (1, '', '2024-01-01 10:00:00')"));
    rij(db, "company", {{"CompanyID", 1}});
    // The step to 5 comes late in this test but is needed here: it gives the company its opmaak
    // row, whose colour the next lines set and change.
    stap(db, migratie_v5, 4);
    ASSERT_TRUE(db.exec("UPDATE opmaak SET Kleur = '#0f766e'"));
    // One row with the old colour is changed, so blauw is 1, and #0f766e becomes #1f5ea8.
    EXPECT_EQ(stap(db, migratie_v21, 20), (Json{{"versie", 21}, {"blauw", 1}}));
    EXPECT_EQ(tekst(db, "SELECT Kleur FROM opmaak"), "#1f5ea8");
}

}  // namespace
}  // namespace vz
