// The log book: what a row holds, the newest thousand, and rows that go with their shop.
#include <gtest/gtest.h>

#include "woo/logboek.h"
#include "woodb.h"

namespace vz::test {
namespace {

// Writes rows to the log book, directly in SQL or through woo_logboek_schrijven, and reads them
// back with the woo_logboek command. The reader gives columns and rows, newest first and at most a
// thousand, and the checks address cells by their position in that column list. The writer is
// called without an end time and reports no failure to its caller, so what it did shows only in
// the table.
TEST(WooLogboek, DeNieuwsteDuizendEerst) {
    WooDb w;
    auto drie = w.winkel(3);
    auto leeg = w.opdracht("woo_logboek");
    ASSERT_TRUE(leeg) << leeg.error();
    EXPECT_EQ(leeg->antwoord["columns"],
              Json({"ID", "Begin", "Einde", "Soort", "Gelukt", "Aantal", "Samenvatting", "Details", "Door"}));
    EXPECT_EQ(leeg->antwoord["rows"], Json::array());

    // All 1500 rows share one start time, so the order can only come from their ID. Aantal numbers
    // them: the newest thousand run from 1500 down to 501.
    w.sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
          "INSERT INTO woologboek (WinkelID, Begin, Soort, Aantal) SELECT " + std::to_string(drie) +
          ", '2026-01-01 10:00:00', 'bestellingen', i FROM n");
    auto a = w.opdracht("woo_logboek", {{"bedrijf", 3}});
    ASSERT_TRUE(a) << a.error();
    const Json& rijen = a->antwoord["rows"];
    ASSERT_EQ(rijen.size(), 1000u);
    EXPECT_EQ(rijen[0][5], 1500);
    EXPECT_EQ(rijen[999][5], 501);
    for (std::size_t i = 1; i < rijen.size(); ++i) ASSERT_GT(rijen[i - 1][0], rijen[i][0]);
}

TEST(WooLogboek, SchrijvenEnTeruglezen) {
    WooDb w;
    auto drie = w.winkel(3);
    // The last text is cut to 7 bytes and ends in the first half of a two-byte UTF-8 character.
    // JSON can't hold that, so the writer must replace it with U+FFFD or the row would be lost.
    const std::vector<std::string> details{"Bestelling \"12\" \\ nieuw", "regel\ttwee", std::string("kapot \xC3", 7)};
    woo_logboek_schrijven(w.db(), drie, "2026-03-01 09:00:00", "verbinding", false, 2, "Verbinding getest: mislukt",
                          details, "Piet");
    woo_logboek_schrijven(w.db(), drie, "2026-03-01 09:00:00", "onzin", true, 0, "x", {}, "Piet");
    auto a = w.opdracht("woo_logboek");
    ASSERT_TRUE(a) << a.error();
    const Json& rijen = a->antwoord["rows"];
    ASSERT_EQ(rijen.size(), 1u);  // the row the table refuses leaves nothing, and no error
    const Json& r = rijen[0];
    EXPECT_EQ(r[1], "2026-03-01 09:00:00");
    // The end time isn't passed in, so the writer fills it itself, in the same 19-character form
    // as the start.
    EXPECT_EQ(r[2].get<std::string>().size(), 19u);
    EXPECT_EQ(r[3], "verbinding");
    EXPECT_EQ(r[4], 0);
    EXPECT_EQ(r[5], 2);
    EXPECT_EQ(r[6], "Verbinding getest: mislukt");
    EXPECT_EQ(r[8], "Piet");
    const std::string tekst = r[7];
    // None of the details contains a comma followed by a space, so a match could only come from
    // spacing between the items.
    EXPECT_EQ(tekst.find(", "), std::string::npos);  // compact
    Json terug = Json::parse(tekst);
    ASSERT_EQ(terug.size(), 3u);
    EXPECT_EQ(terug[0], details[0]);
    EXPECT_EQ(terug[1], details[1]);
    EXPECT_EQ(terug[2], "kapot \xEF\xBF\xBD");
    EXPECT_EQ(w.getal("SELECT json_valid(Details) FROM woologboek"), 1);

    // The rows go with their company's shop.
    w.sql("DELETE FROM company WHERE CompanyID = 3");
    EXPECT_EQ(w.getal("SELECT count(*) FROM woologboek"), 0);
}

}  // namespace
}  // namespace vz::test
