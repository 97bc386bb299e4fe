// A legacy source is opened or attached hardened: a schema that would run functions SQLite
// does not count as harmless is refused as a whole, and an opened source is never written.
#include "overname/bron.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "testhulp.h"

using namespace vz;

namespace {

void bron_maken(const std::string& pad, const char* sql) {
    auto db = Db::openen(pad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db->exec(sql));
}

bool json_valid_onschuldig() {
    auto db = Db::geheugen();
    return db && db->exec("PRAGMA trusted_schema=OFF; CREATE TABLE t (a, g AS (json_valid(a))); SELECT g FROM t;").has_value();
}

}  // namespace

TEST(Bron, ASchemaThatWouldRunFunctionsIsRefused) {
    if (json_valid_onschuldig()) GTEST_SKIP() << "this SQLite counts json_valid() as harmless";
    overnametest::Map m("bron");
    // A generated column calls json_valid() whenever the column is read.
    bron_maken(m / "bron.sqlite",
               "CREATE TABLE valuta (ShortDescription TEXT, Controle AS (json_valid(ShortDescription)));"
               "INSERT INTO valuta (ShortDescription) VALUES ('[1]');");

    auto bron = bron_openen(m / "bron.sqlite");
    ASSERT_TRUE(bron.has_value()) << bron.error();
    auto s = bron->prepare("SELECT ShortDescription FROM valuta");
    ASSERT_FALSE(s.has_value());
    EXPECT_NE(s.error().find("unsafe use of json_valid()"), std::string::npos) << s.error();

    auto doel = Db::openen(m / "doel.sqlite", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(doel.has_value());
    auto r = bron_koppelen(*doel, m / "bron.sqlite");
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().find("unsafe use of json_valid()"), std::string::npos) << r.error();
}

TEST(Bron, AnOrdinarySourceIsReadNeverWritten) {
    overnametest::Map m("bron");
    bron_maken(m / "bron.sqlite", "CREATE TABLE valuta (ShortDescription TEXT); INSERT INTO valuta VALUES ('EUR');");

    auto bron = bron_openen(m / "bron.sqlite");
    ASSERT_TRUE(bron.has_value()) << bron.error();
    EXPECT_EQ(overnametest::tekst(*bron, "SELECT ShortDescription FROM valuta"), "EUR");
    EXPECT_FALSE(bron->exec("INSERT INTO valuta VALUES ('USD')"));

    auto doel = Db::openen(m / "doel.sqlite", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(doel.has_value());
    ASSERT_TRUE(bron_koppelen(*doel, m / "bron.sqlite"));
    EXPECT_EQ(overnametest::tekst(*doel, "SELECT ShortDescription FROM b.valuta"), "EUR");
    // Once the source is read, the connection's own schema may use such functions again.
    ASSERT_TRUE(eigen_schema_vertrouwen(*doel));
    EXPECT_TRUE(doel->exec("CREATE TABLE eigen (a, g AS (json_valid(a))); INSERT INTO eigen (a) VALUES ('[1]');"
                           "SELECT g FROM eigen;"));
}
