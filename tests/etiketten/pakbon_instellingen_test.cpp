// The print settings of packing and warehouse slips, through the screen's two opdrachten on a
// real database.
#include <gtest/gtest.h>

#include "document/opdrachtframe.h"
#include "etiketten/pakbon.h"

using namespace vz;
using namespace vz::test;

namespace {

// Adds no rows of its own: the settings come from the frame's database, and each test changes them
// with SQL first where it needs to.
struct Instellingen : OpdrachtFrame {
    Instellingen() : OpdrachtFrame([](TestDb&) {}, registreer_pakbon) {}
    Json lezen() { return vraag("pakbon_instellingen", Json::object()); }
    // The answer to a save is the complete set of settings as read back, or a text when a write
    // failed.
    Json opslaan(const Json& args) { return vraag("pakbon_instellingen_opslaan", args); }
};

// Tests compare the whole object, so a missing or extra key fails too. The warehouse slip has no
// vierkant at all, and the work slip differs from the packing slip in leaving the location out.
const Json STANDAARD = Json::parse(R"({
    "pakbon": {"sortering": "volgorde", "locatie": true, "vierkant": false, "kopieen": 1},
    "magazijnbon": {"sortering": "volgorde", "locatie": true, "kopieen": 1},
    "werkbon": {"sortering": "volgorde", "locatie": false, "vierkant": false, "kopieen": 1}})");

// The settings tables as an older file may hold them: every column may be NULL.
constexpr const char* LOSSE_TABELLEN =
    "DROP TABLE reportsettings; DROP TABLE config;"
    "CREATE TABLE reportsettings (PrintSortOrderPakbon INTEGER, PrintSortOrderMagazijnbon INTEGER, "
    "IsShowProductLocatieOnPakbon BOOLEAN, IsShowProductLocatieOnMagazijnbon BOOLEAN, "
    "IsShowGeleverdPakbonVierkant BOOLEAN);"
    "CREATE TABLE config (DefaultPrintCopiesPakbon INTEGER, DefaultPrintCopiesMagazijnbon INTEGER);"
    "INSERT INTO reportsettings DEFAULT VALUES; INSERT INTO config DEFAULT VALUES;";

}  // namespace

TEST(PakbonInstellingen, NullColumnsAnswerTheDefaults) {
    Instellingen f;
    // The new tables hold one row with NULL in every column, which is a different case from a
    // table without rows.
    f.sql(LOSSE_TABELLEN);
    EXPECT_EQ(f.lezen(), STANDAARD);
}

TEST(PakbonInstellingen, StoredValuesAreKeptInRange) {
    Instellingen f;
    // Values outside the range are possible in the file, so reading has to limit them: sorting 9
    // becomes the last choice, locatie, and -2 the first, volgorde. Any number but zero counts as
    // true, so 7 ticks the box. Copies are held between 1 and 20, which turns 0 into 1 and 50 into
    // 20.
    f.sql("UPDATE reportsettings SET PrintSortOrderPakbon = 9, PrintSortOrderMagazijnbon = -2, "
          "IsShowProductLocatieOnPakbon = 0, IsShowProductLocatieOnMagazijnbon = 1, IsShowGeleverdPakbonVierkant = 7;"
          "UPDATE config SET DefaultPrintCopiesPakbon = 0, DefaultPrintCopiesMagazijnbon = 50");
    Json i = f.lezen();
    EXPECT_EQ(i["pakbon"], (Json{{"sortering", "locatie"}, {"locatie", false}, {"vierkant", true}, {"kopieen", 1}}));
    EXPECT_EQ(i["magazijnbon"], (Json{{"sortering", "volgorde"}, {"locatie", true}, {"kopieen", 20}}));
    EXPECT_EQ(i["werkbon"]["vierkant"], true);  // the work slip follows the packing slip's tick box
    EXPECT_EQ(i["werkbon"]["locatie"], false);
}

TEST(PakbonInstellingen, SavingTakesOnlyValuesOfTheRightKind) {
    Instellingen f;
    // Joins the five columns in a fixed order: sorting and location of the packing slip, sorting
    // of the warehouse slip, then the copies of both. In SQL a NULL would make the joined text
    // NULL, so the test fills all of them first.
    auto kolommen = [&] {
        return f.waarde("SELECT PrintSortOrderPakbon || '/' || IsShowProductLocatieOnPakbon || '/' || "
                        "PrintSortOrderMagazijnbon FROM reportsettings") +
               "/" + f.waarde("SELECT DefaultPrintCopiesPakbon || '/' || DefaultPrintCopiesMagazijnbon FROM config");
    };
    f.sql("UPDATE reportsettings SET PrintSortOrderPakbon = 1, IsShowProductLocatieOnPakbon = 1, "
          "PrintSortOrderMagazijnbon = 4; UPDATE config SET DefaultPrintCopiesPakbon = 2, "
          "DefaultPrintCopiesMagazijnbon = 3");
    const std::string voor = kolommen();
    ASSERT_EQ(voor, "1/1/4/2/3");
    // Ignored: a name in other case, a number for a boolean, a fraction, a text, a work slip.
    Json a = f.opslaan(Json::parse(R"({"pakbon": {"sortering": "Locatie", "locatie": 1, "kopieen": 2.5},
        "magazijnbon": {"kopieen": "5", "vierkant": true, "locatie": null}, "werkbon": {"kopieen": 9}})"));
    EXPECT_EQ(kolommen(), voor);
    // The ignored values cause no error; the answer simply shows what is still stored, with
    // sorting 1 read as "omschrijving".
    EXPECT_EQ(a, f.lezen());
    EXPECT_EQ(a["pakbon"]["sortering"], "omschrijving");

    a = f.opslaan(Json::parse(R"({"pakbon": {"sortering": "bedrag", "kopieen": 0, "vierkant": true,
        "locatie": false}, "magazijnbon": {"sortering": "locatie", "kopieen": 21}})"));
    // Sorting "bedrag" is stored as 3 and "locatie" as 6, and false as 0. The copies are limited
    // before they are written: 0 is stored as 1 and 21 as 20.
    EXPECT_EQ(kolommen(), "3/0/6/1/20");
    EXPECT_EQ(a["pakbon"], (Json{{"sortering", "bedrag"}, {"locatie", false}, {"vierkant", true}, {"kopieen", 1}}));
    EXPECT_EQ(a["magazijnbon"]["kopieen"], 20);
    EXPECT_EQ(a["werkbon"]["vierkant"], true);

    // The largest 64-bit number must end at 20 as well; a conversion to a narrower type before the
    // limiting could turn it into a negative number and thus into 1.
    f.opslaan(Json::parse(R"({"pakbon": {"kopieen": -4}, "magazijnbon": {"kopieen": 9223372036854775807}})"));
    EXPECT_EQ(f.waarde("SELECT DefaultPrintCopiesPakbon || '/' || DefaultPrintCopiesMagazijnbon FROM config"), "1/20");
}

TEST(PakbonInstellingen, EmptyTablesSaveWithoutError) {
    Instellingen f;
    // An UPDATE on a table without rows changes nothing and is no error in SQL. The save adds no
    // row, so the answer shows the defaults and not the values that were sent.
    f.sql("DELETE FROM reportsettings; DELETE FROM config");
    Json a = f.opslaan(Json::parse(R"({"pakbon": {"sortering": "code", "vierkant": true, "kopieen": 4},
        "magazijnbon": {"locatie": false}})"));
    EXPECT_EQ(a, STANDAARD);
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM reportsettings"), "0");
}

TEST(PakbonInstellingen, FirstFailingWriteEndsTheSave) {
    Instellingen f;
    f.sql(LOSSE_TABELLEN);
    // Removes the column of one write in the middle of the save. The remaining columns start as
    // NULL, so a write that took place can be told from one that did not.
    f.sql("ALTER TABLE reportsettings DROP COLUMN IsShowGeleverdPakbonVierkant");
    Json a = f.opslaan(Json::parse(R"({"pakbon": {"sortering": "code", "vierkant": true, "kopieen": 5},
        "magazijnbon": {"sortering": "aantal"}})"));
    ASSERT_TRUE(a.is_string()) << a;
    // The database's message reaches the caller and names the column that is absent.
    EXPECT_NE(a.get<std::string>().find("IsShowGeleverdPakbonVierkant"), std::string::npos) << a;
    // The write before it stays; those after it never ran.
    EXPECT_EQ(f.waarde("SELECT PrintSortOrderPakbon FROM reportsettings"), "2");
    EXPECT_EQ(f.waarde("SELECT PrintSortOrderMagazijnbon FROM reportsettings"), "NULL");
    EXPECT_EQ(f.waarde("SELECT DefaultPrintCopiesPakbon FROM config"), "NULL");
    // Reading a table that lacks a column falls back to every default of that table.
    Json i = f.lezen();
    // The value 2 written just before is still in the table, yet reading answers volgorde, because
    // one absent column makes the query for the whole table fail.
    EXPECT_EQ(i["pakbon"]["sortering"], "volgorde");
    EXPECT_EQ(i["pakbon"]["kopieen"], 1);
}
