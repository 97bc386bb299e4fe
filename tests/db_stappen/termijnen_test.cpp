// Instalments and project budgets on small legacy fixtures.
#include <gtest/gtest.h>

#include "opwaardering/migratie.h"
#include "kern/taal.h"
#include "legacy.h"

namespace vz {
namespace {

using legacy::getal;
using legacy::rij;
using legacy::tekst;

using legacy::stap;

// The counters that v28 returns are checked first, then the rows it wrote. Its six termijnen are
// four for document 1 (three converted rows plus a closing rest) and two for quote 10 (advance
// invoice 11, then the rest on final invoice 13).
TEST(Termijnen, BetaalschemaEnVoorschotnotas) {
    Db db = legacy::basis(":memory:", false);
    // Card 13 below fills this column. SQLite refuses to add a column that already exists, so the
    // base fixture must not have it yet.
    ASSERT_TRUE(db.exec("ALTER TABLE cards ADD COLUMN CardsHandleToVoorschot INTEGER"));
    // Document 1: types 1 (30), 1 (70), 0 (100.456); document 2: only a type 1 of 150; 3 is gone.
    rij(db, "cards", {{"CardsHandle", 1}});
    rij(db, "cards", {{"CardsHandle", 2}});
    // TermijnDatum is a day number counted from 1899-12-30, so 45000 must come out as 2023-03-15.
    rij(db, "cardstermijnen", {{"UniquePK", 1}, {"CardsHandle", 1}, {"TermijnType", 1}, {"TermijnTypeValue", 30},
                               {"TermijnDatum", 45000}});
    rij(db, "cardstermijnen", {{"UniquePK", 2}, {"CardsHandle", 1}, {"TermijnType", 1}, {"TermijnTypeValue", 70}});
    rij(db, "cardstermijnen", {{"UniquePK", 3}, {"CardsHandle", 1}, {"TermijnType", 0}, {"TermijnBedrag", 100.456}});
    rij(db, "cardstermijnen", {{"UniquePK", 4}, {"CardsHandle", 2}, {"TermijnType", 1}, {"TermijnTypeValue", 150}});
    rij(db, "cardstermijnen", {{"UniquePK", 5}, {"CardsHandle", 3}, {"TermijnType", 1}, {"TermijnTypeValue", 10}});
    // Quote 10 with two advance invoices (11, 12); final invoice 13 settles 11.
    rij(db, "cards", {{"CardsHandle", 10}, {"CardType", 1}, {"CardDatum", "2024-01-01"}});
    // The type codes run the other way round here: VoorschotType 0 with 30 becomes a percentage,
    // while in cardstermijnen a percentage is TermijnType 1.
    rij(db, "cards", {{"CardsHandle", 11}, {"CardType", 0}, {"IsVoorschotNota", 1}, {"CardsHandleToOfferte", 10},
                      {"VoorschotType", 0}, {"VoorschotValue", 30}, {"CardDatum", "2024-02-01"}});
    // Invoice 12 counts in voorschotnotas but gets no row in the schedule of quote 10, hence 2
    // against 1 below.
    rij(db, "cards", {{"CardsHandle", 12}, {"CardType", 0}, {"IsVoorschotNota", 1}, {"CardsHandleToOfferte", 10},
                      {"VoorschotType", 1}, {"VoorschotValue", 500}, {"CardDatum", "2024-02-02"}});
    rij(db, "cards", {{"CardsHandle", 13}, {"CardType", 0}, {"IsEindNota", 1}, {"CardsHandleToVoorschot", 11},
                      {"CardDatum", "2024-03-01"}});
    auto v = stap(db, migratie_v28, 27);
    // All five old rows are counted here, including the two of nietOvergenomen: the 150 percent
    // and the row of absent document 3.
    EXPECT_EQ(v["betaalschema"], 5);
    EXPECT_EQ(v["nietOvergenomen"], 2);
    EXPECT_EQ(v["voorschotnotas"], 2);
    EXPECT_EQ(v["voorschotnotasInSchema"], 1);
    EXPECT_EQ(v["termijnen"], 6);
    EXPECT_FALSE(v.contains("versie"));
    // A NULL makes the whole concatenation NULL and group_concat skips it, so without IFNULL a row
    // lacking a value or date would silently drop out of the text. The inner SELECT supplies the
    // order.
    EXPECT_EQ(tekst(db, "SELECT group_concat(Volgorde || ':' || Soort || ':' || IFNULL(Waarde, '-') || ':' || IFNULL(Datum, '-'), ' ') "
                        "FROM (SELECT * FROM termijnen WHERE CardsHandle = 1 ORDER BY Volgorde)"),
              "1:percentage:30.0:2023-03-15 2:percentage:70.0:- 3:bedrag:100.46:- 4:rest:-:-");
    EXPECT_EQ(tekst(db, "SELECT group_concat(Volgorde || ':' || Soort || ':' || IFNULL(Waarde, '-') || ':' || Datum || ':' || "
                        "FactuurCardsHandle, ' ') FROM (SELECT * FROM termijnen WHERE CardsHandle = 10 ORDER BY Volgorde)"),
              "1:percentage:30.0:2024-02-01:11 2:rest:-:2024-03-01:13");
    // With its only row refused, document 2 does not get a lone rest row either.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM termijnen WHERE CardsHandle = 2"), 0);
    // Running the step again fails on the existing table.
    ASSERT_TRUE(db.exec("PRAGMA user_version = 27"));
    auto opnieuw = migratie_v28(db);
    ASSERT_FALSE(opnieuw);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(opnieuw.error().rfind("Termijnen (tabel): ", 0), 0u) << opnieuw.error();
}

TEST(Projectbudgetten, OnderdelenGroepenEnUitgaven) {
    Db db = legacy::basis(":memory:", false);
    // Two of these tables are created again below in a minimal shape, which would fail if the
    // fixture's own were still there.
    for (auto t : {"urenritten", "urenrittentarieven", "productgroepen", "producten"}) legacy::tabel_weg(db, t);
    rij(db, "projecten", {{"ProjectID", 1}, {"ProjectNaam", "P"}});
    stap(db, migratie_v27, 26);
    // Naam is unique without regard to case, so "Hout" and "hout" cannot become two groups.
    // Expense 1 points at project 77, which does not exist, and must lose that link; expense 2
    // keeps project 1.
    ASSERT_TRUE(db.exec("CREATE TABLE productgroepen (ID INTEGER PRIMARY KEY, Naam TEXT NOT NULL UNIQUE COLLATE NOCASE);"
                        "CREATE TABLE producten (ProductID INTEGER PRIMARY KEY, ProductCode TEXT NOT NULL DEFAULT '', "
                        "Omschrijving TEXT NOT NULL DEFAULT '');"
                        "INSERT INTO producten VALUES (5, 'K5', '  Kast ');"
                        "CREATE TABLE uitgaven (ID INTEGER PRIMARY KEY, ProjectID INTEGER);"
                        "INSERT INTO uitgaven VALUES (1, 77), (2, 1);"));
    // The warning percentage is held within 0 to 100: 130 becomes 100 here, and -5 in the next
    // budget becomes 0. The quantity of 10 is not kept for the whole project.
    rij(db, "projectbudget", {{"BudgetID", 9}, {"ProjectID", 1}, {"Niveau", 0}, {"BudgetBedrag", 5000}, {"BudgetAantal", 10},
                              {"WarningPctBedrag", 130}});
    // The period ends before it starts; the start date stays and the end date is dropped.
    rij(db, "projectbudget", {{"BudgetID", 5}, {"ProjectID", 1}, {"Niveau", 2}, {"ProductID", 5}, {"BudgetAantal", 3},
                              {"WarningPctAantal", -5}, {"PeriodeVan", "2024-06-01"}, {"PeriodeTm", "2024-01-01"}});
    rij(db, "projectbudget", {{"BudgetID", 6}, {"ProjectID", 1}, {"Niveau", 1}, {"ProductGroep", "Hout"}});
    rij(db, "projectbudget", {{"BudgetID", 7}, {"ProjectID", 1}, {"Niveau", 1}, {"ProductGroep", "hout"}});
    // These last two are the skipped ones: product 99 and project 2 do not exist.
    rij(db, "projectbudget", {{"BudgetID", 8}, {"ProjectID", 1}, {"Niveau", 2}, {"ProductID", 99}});
    rij(db, "projectbudget", {{"BudgetID", 10}, {"ProjectID", 2}, {"Niveau", 0}});
    // The name of the whole-project part is stored as text in the language active during the step,
    // so the language is fixed to get "Whole project".
    auto v = met_taal(EN, [&] { return stap(db, migratie_v29, 28); });
    EXPECT_EQ(v, (Json{{"versie", 29}, {"onderdelen", 4}, {"overgeslagen", 2}, {"groepenAangemaakt", 1}}));
    // Parts are numbered by Niveau first: budget 9 of level 0 comes before budget 5 of level 2.
    // Where no percentage was given, 80 is stored.
    EXPECT_EQ(tekst(db, "SELECT group_concat(Volgorde || ':' || Naam || ':' || Soort || ':' || IFNULL(BudgetBedrag, '-') || ':' || "
                        "IFNULL(BudgetAantal, '-') || ':' || WaarschuwingPct || ':' || IFNULL(VanDatum, '-') || ':' || "
                        "IFNULL(TotDatum, '-'), ' ') FROM (SELECT * FROM projectonderdelen ORDER BY Volgorde)"),
              "1:Whole project:alles:5000.0:-:100:-:- 2:Hout:productgroep:-:-:80:-:- 3:hout:productgroep:-:-:80:-:- "
              "4:Kast:product:-:3.0:0:2024-06-01:-");
    EXPECT_EQ(getal(db, "SELECT COUNT(DISTINCT ProductgroepID) FROM projectonderdelen WHERE Soort = 'productgroep'"), 1);
    EXPECT_EQ(tekst(db, "SELECT group_concat(IFNULL(ProjectID, '-'), ' ') FROM (SELECT * FROM uitgaven ORDER BY ID)"), "- 1");
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_table_info('projecten') WHERE name = 'Code'"), 1);
}

}  // namespace
}  // namespace vz
