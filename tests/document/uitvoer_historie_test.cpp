// The output history: which documents get a row, with which category and description, all
// or nothing, and the notices after the commit.
#include <gtest/gtest.h>

#include "document/uitvoer_historie.h"
#include "opdrachtframe.h"

namespace vz::test {
namespace {

OpdrachtFrame frame() {
    return OpdrachtFrame(
        [](TestDb& t) {
            // Only the cards matter here, not their customers.
            ASSERT_TRUE(t.db.exec("PRAGMA foreign_keys = OFF"));
            // 11 an invoice, 12 a scheduled invoice, 13 a quote, 14 an invoice still being made.
            const int soorten[][3] = {{11, 0, 2}, {12, 0, 5}, {13, 2, 5}, {14, 0, 2}};
            // Each row is CardsHandle, CardType, CardStatus. Status 5 holds back invoice 12 but
            // not quote 13, so the status counts together with the type.
            for (auto [h, soort, status] : soorten)
                t.rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"CardType", soort}, {"CardStatus", status},
                                {"CardDatum", "2026-01-01"}});
            // This row, not the card itself, is what marks 14 as still being made: its type and
            // status equal those of 11.
            t.rij("cardsindemaak", {{"CardsHandle", 14}, {"Sessie", "s9"}});
        },
        [](ArmRegister& r) { registreer_uitvoer(r); });
}

TEST(Uitvoer, BestandsnaamVanPad) {
    // Both kinds of slash separate folders, and a path ending in one has no file name.
    const std::pair<const char*, const char*> gevallen[] = {
        {"C:\\map\\f.pdf", "f.pdf"}, {"/a/b.pdf", "b.pdf"}, {"map/", ""}, {"los.pdf", "los.pdf"}, {"", ""}};
    for (auto [pad, naam] : gevallen) EXPECT_EQ(bestandsnaam_van_pad(pad), naam) << pad;
}

TEST(Uitvoer, SoortenEnOverslaan) {
    auto f = frame();
    // The kind is matched with its case, and an unknown one refuses the whole call before a row is
    // written.
    EXPECT_EQ(f.vraag("document_uitvoer", {{"soort", "PDF"}, {"documenten", {{{"cardsHandle", 11}}}}}),
              "Onbekende uitvoer: PDF");
    EXPECT_EQ(f.vraag("document_uitvoer", {{"documenten", {{{"cardsHandle", 11}}}}}), "Onbekende uitvoer: ");
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardactionlog"), "0");

    // A known kind without documents is no error: nothing is logged and no notice goes out.
    EXPECT_EQ(f.vraag("document_uitvoer", {{"soort", "afdrukken"}}), Json({{"gelogd", 0}}));
    EXPECT_EQ(f.meldingen(), Json::array());

    // The scheduled invoice, the one being made, a fraction, a text and an unknown number pass.
    Json docs = {{{"cardsHandle", 11}, {"bestand", "C:\\map\\f.pdf"}},
                 {{"cardsHandle", 12}, {"bestand", "x.pdf"}},
                 {{"cardsHandle", 13}, {"bestand", "/a/b.pdf"}},
                 {{"cardsHandle", 14}},
                 {{"cardsHandle", 12.0}},
                 {{"cardsHandle", "11"}},
                 {{"cardsHandle", 99}},
                 7};
    EXPECT_EQ(f.vraag("document_uitvoer", {{"soort", "pdf"}, {"documenten", docs}}), Json({{"gelogd", 2}}));
    // The notice says factuur for quote 13 too.
    EXPECT_EQ(f.meldingen(), Json::parse(R"([["factuur",11,false],["factuur",13,false]])"));
    EXPECT_EQ(f.waarde("SELECT group_concat(CardsHandle || ':' || Category || ':' || Omschrijving || ':' || Door, '|') "
                       "FROM (SELECT * FROM cardactionlog ORDER BY UniquePK)"),
              "11:6:f.pdf:Tester|13:6:b.pdf:Tester");

    // A named caller replaces the default Tester in Door; the English request leaves the stored
    // description in Dutch.
    Aanroeper anna{"s1", "Anna"};
    EXPECT_EQ(f.vraag("document_uitvoer", {{"soort", "mailprogramma"}, {"documenten", {{{"cardsHandle", 11}}}}}, EN, &anna),
              Json({{"gelogd", 1}}));
    EXPECT_EQ(f.vraag("document_uitvoer", {{"soort", "afdrukken"}, {"documenten", {{{"cardsHandle", 13}}}}}),
              Json({{"gelogd", 1}}));
    // The filter drops the two pdf rows, which relies on their having UniquePK 1 and 2.
    EXPECT_EQ(f.waarde("SELECT group_concat(Category || ':' || Omschrijving || ':' || Door, '|') "
                       "FROM (SELECT * FROM cardactionlog WHERE UniquePK > 2 ORDER BY UniquePK)"),
              "7:Klaargezet:Anna|5::Tester");
}

TEST(Uitvoer, TweedeRijFaaltNietsBlijft) {
    auto f = frame();
    // ABORT undoes only the failing insert in SQLite, so the row already written for 11 goes away
    // only if the call rolls back its own transaction.
    f.sql("CREATE TRIGGER weiger BEFORE INSERT ON cardactionlog WHEN NEW.CardsHandle = 13 "
          "BEGIN SELECT RAISE(ABORT, 'geweigerd door test'); END");
    auto a = f.vraag("document_uitvoer",
                     {{"soort", "afdrukken"}, {"documenten", {{{"cardsHandle", 11}}, {{"cardsHandle", 13}}, {{"cardsHandle", 11}}}}});
    ASSERT_TRUE(a.is_string());
    EXPECT_NE(a.get<std::string>().find("geweigerd door test"), std::string::npos) << a;
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardactionlog"), "0");
    // The card is checked besides the log, as a failed call must leave both unchanged.
    EXPECT_EQ(f.waarde("SELECT IFNULL(UitvoerNaar, '') FROM cards WHERE CardsHandle = 11"), "");
    EXPECT_EQ(f.meldingen(), Json::array());
}

}  // namespace
}  // namespace vz::test
