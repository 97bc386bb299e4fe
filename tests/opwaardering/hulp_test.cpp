// Schema probes on the legacy base, expression builders, the legacy memo reader and the date check.
#include <gtest/gtest.h>

#include "opwaardering/hulp.h"
#include "legacy.h"

namespace vz {
namespace {

TEST(Hulp, SchemaProbes) {
    Db db = legacy::basis(":memory:", false);
    // Table names match regardless of case, but kolom_bestaat wants the exact spelling: "MasterID"
    // is found and "masterid" is not.
    EXPECT_EQ(tabel_bestaat(db, "CARDS"), true);
    EXPECT_EQ(tabel_bestaat(db, "bestaatniet"), false);
    EXPECT_EQ(kolom_bestaat(db, "cards", "MasterID"), true);
    EXPECT_EQ(kolom_bestaat(db, "cards", "masterid"), false);
    EXPECT_TRUE(kolommen_van_tabel(db, "bestaatniet").empty());
    EXPECT_EQ(kolommen_van_tabel(db, "cardlineaantekeningen"), std::vector<std::string>{"Aantekening"});
    // A name with a quote in it is a value, never SQL.
    EXPECT_TRUE(kolommen_van_tabel(db, "x\"); DROP TABLE cards; --").empty());
    // The table still being there shows that the DROP inside the name above was not executed.
    EXPECT_EQ(tabel_bestaat(db, "cards"), true);
    EXPECT_EQ(structuurversie_lezen(db), 0);
    EXPECT_FALSE(heeft_nieuwe_structuur(db));
    auto idx = indexen_op_kolom(db, "cards", "MasterID");
    ASSERT_TRUE(idx);
    EXPECT_EQ(*idx, std::vector<std::string>{"cards_masterid"});
}

// These helpers return SQL text, so the first checks compare strings and the later ones run the
// text in SQLite. kolom_of_standaard finds the column regardless of case but quotes it as the
// table spells it; without a match it returns the default expression unchanged.
TEST(Hulp, ExpressieBouwers) {
    EXPECT_EQ(kolom_of_standaard({"ID", "referentie"}, "p", "Referentie", "''"), "p.\"referentie\"");
    EXPECT_EQ(kolom_of_standaard({"ID"}, "p", "Referentie", "''"), "''");
    EXPECT_EQ(geheel_of_standaard("p.\"AddCount\"", 0), "IFNULL(CAST(p.\"AddCount\" AS INTEGER), 0)");
    EXPECT_EQ(sql_naam_quoten("a\"b"), "\"a\"\"b\"");

    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    // Only 1, -1 and the texts for true count as set. Everything else listed, including 2, 'yes'
    // and NULL, gives 0, so the result is never NULL for these inputs.
    struct {
        const char* waarde;
        int vlag;
    } vlaggen[] = {{"1", 1}, {"-1", 1}, {"'1'", 1}, {"'-1'", 1}, {"'True'", 1}, {"'t'", 1}, {"'T'", 1},
                   {"0", 0}, {"2", 0},  {"'yes'", 0}, {"'false'", 0}, {"NULL", 0}};
    for (const auto& g : vlaggen)
        EXPECT_EQ(legacy::getal(*db, "SELECT " + sql_vlag(g.waarde)), g.vlag) << g.waarde;
    // Day numbers count from 1899-12-30, so 29221 is 1980-01-01, and the fraction is the part of
    // the day: .5 is noon. The values 0, 1 and 2 yield NULL instead of a date around 1900.
    EXPECT_EQ(legacy::tekst(*db, "SELECT " + sql_dagnummer_datum("29221")), "1980-01-01");
    EXPECT_EQ(legacy::tekst(*db, "SELECT " + sql_dagnummer_datumtijd("45000.5")), "2023-03-15 12:00:00");
    for (const char* leeg : {"0", "1", "2", "NULL"})
        EXPECT_EQ(legacy::getal(*db, "SELECT " + sql_dagnummer_datum(leeg) + " IS NULL"), 1) << leeg;
    EXPECT_EQ(legacy::tekst(*db, "SELECT " + sql_tekst("'  a b  '")), "a b");
    EXPECT_EQ(legacy::tekst(*db, "SELECT " + sql_tekst("NULL")), "");
}

TEST(Hulp, RtfNaarPlatteTekst) {
    struct {
        std::string in, uit;
    } gevallen[] = {
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}Hallo\\par wereld}", "Hallo\nwereld"},
        {"{\\rtf1 prijs \\u8364? 5}", "prijs \xE2\x82\xAC 5"},
        {"{\\rtf1 prijs \\'80 5}", "prijs \xE2\x82\xAC 5"},
        {"{\\rtf1 \\u8364\\'3f!}", "\xE2\x82\xAC!"},
        {"{\\rtf1{\\*\\generator x;}a\\tab b\\line c}", "a\tb\nc"},
        {"{\\rtf1 caf\\'e9 \\{x\\}}", "caf\xC3\xA9 {x}"},
        {"a\r\nb", "a\nb"},
        {"a  \r\n  b  ", "a\n  b"},
        {std::string("caf\xE9\x01", 5), "caf\xC3\xA9"},
        {"\x80", "\xE2\x82\xAC"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // already UTF-8: not decoded a second time
        {"", ""},
    };
    for (const auto& g : gevallen) EXPECT_EQ(rtf_naar_platte_tekst(g.in), g.uit) << g.in;
}

// The calendar is really checked: 2000 is a leap year and 1900 is not. Month and day need two
// digits, year 0000 is refused, and a date-time must have its time part, up to 23:59:59.
TEST(Hulp, DatumGeldig) {
    struct {
        const char* tekst;
        bool datum;
    } gevallen[] = {{"2024-02-29", true},  {"2023-02-29", false}, {"2023-02-31", false}, {"2023-13-01", false},
                    {"2000-02-29", true},  {"1900-02-29", false}, {"2023-1-01", false},  {"", false},
                    {"0000-01-01", false}, {"9999-12-31", true}};
    for (const auto& g : gevallen) EXPECT_EQ(datum_geldig(g.tekst), g.datum) << g.tekst;
    EXPECT_TRUE(datumtijd_geldig("2024-02-29 23:59:59"));
    EXPECT_FALSE(datumtijd_geldig("2024-02-29 24:00:00"));
    EXPECT_FALSE(datumtijd_geldig("2024-02-29"));
}

}  // namespace
}  // namespace vz
