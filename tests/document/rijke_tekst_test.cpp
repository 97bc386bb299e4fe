// Stored memos read as cleaned rich text, and the default e-mail footer.
#include <gtest/gtest.h>

#include "document/rijke_tekst.h"

namespace vz {
namespace {

TEST(Hulp, RijkeTekstLezers) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    // memo has no declared type, so SQLite keeps the 12 as an integer; row 3 holds markup without
    // any text.
    ASSERT_TRUE(db->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, memo);"
                         "INSERT INTO t VALUES (1, '<b>Hallo</b>'), (2, NULL), (3, '<p></p><br>  '), (4, 12);"
                         "CREATE TABLE emailfooter (FooterID INTEGER PRIMARY KEY, IsDefault, CompanyID, FooterText);"
                         "INSERT INTO emailfooter VALUES (5, 1, 1, 'vijf'), (9, 1, 2, 'negen'), (3, 0, 3, 'drie');"));
    EXPECT_EQ(rijke_tekst_lezen(*db, "SELECT memo FROM t WHERE id = ?1", 1), "<b>Hallo</b>");
    // NULL, markup without content and a missing row all read as the same empty text, so a caller
    // cannot tell them apart.
    for (int id : {2, 3, 99}) EXPECT_EQ(rijke_tekst_lezen(*db, "SELECT memo FROM t WHERE id = ?1", id), "") << id;
    EXPECT_EQ(rijke_tekst_lezen(*db, "SELECT memo FROM t WHERE id = ?1", 4), "12");
    EXPECT_EQ(rijke_tekst_lezen(*db, "SELECT memo FROM t WHERE id = ?1 AND ?2", 1), "");  // parameters do not fit
    EXPECT_EQ(rijke_tekst_lezen(*db, "SELECT nietbestaand FROM t", 1), "");
    EXPECT_EQ(rijke_tekst_lezen_zonder_parameters(*db, "SELECT memo FROM t WHERE id = 1"), "<b>Hallo</b>");
    // Values bind in list order: 1 to ?1 and x to ?2, which makes the second condition true.
    EXPECT_EQ(rijke_tekst_lezen_met_parameters(*db, "SELECT memo FROM t WHERE id = ?1 AND ?2 = 'x'", {1, "x"}),
              "<b>Hallo</b>");
    EXPECT_EQ(standaard_emailvoet(*db, 2), "negen");
    // Company 3 has only a footer with IsDefault 0, so it gets the same fallback as a call without
    // a company.
    EXPECT_EQ(standaard_emailvoet(*db, 3), "vijf");
    EXPECT_EQ(standaard_emailvoet(*db, std::nullopt), "vijf");
}

}  // namespace
}  // namespace vz
