#include "kern/tabel.h"

#include <gtest/gtest.h>

#include "db/db.h"
#include "kern/jsontekst.h"

using namespace vz;

namespace {

Db open_db() {
    auto db = Db::geheugen();
    EXPECT_TRUE(db);
    return std::move(*db);
}

}  // namespace

TEST(Tabel, ColumnsRowsAndValueKinds) {
    Db db = open_db();
    ASSERT_TRUE(db.exec("CREATE TABLE t(a INTEGER, b REAL, c TEXT, d BLOB, e);"
                        "INSERT INTO t VALUES (1, 2.5, 'x', x'00ff', NULL);"
                        "INSERT INTO t VALUES (2, 1e999, CAST(x'80' AS TEXT), NULL, -1e999);"));
    auto t = tabel_opvragen(db, "SELECT a, b AS bedrag, c, d, e FROM t ORDER BY a");
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->columns, (std::vector<std::string>{"a", "bedrag", "c", "d", "e"}));
    EXPECT_EQ(t->rows, Json::parse(R"([[1,2.5,"x",null,null],[2,null,"€",null,null]])"));
    EXPECT_GE(t->ms, 0.0);
    auto j = tabel_json(*t);
    EXPECT_EQ(j.begin().key(), "columns");
    EXPECT_EQ(j["rows"].size(), 2u);
    EXPECT_TRUE(j["ms"].is_number_float());
}

TEST(Tabel, EmptyResultKeepsColumns) {
    Db db = open_db();
    ASSERT_TRUE(db.exec("CREATE TABLE t(a, b)"));
    auto t = tabel_opvragen(db, "SELECT a, b FROM t");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->columns.size(), 2u);
    EXPECT_TRUE(t->rows.is_array());
    EXPECT_TRUE(t->rows.empty());
    EXPECT_EQ(tabel_json(*t).dump().find("\"rows\":[]") != std::string::npos, true);
}

TEST(Tabel, ParameterCountMustMatch) {
    Db db = open_db();
    ASSERT_TRUE(db.exec("CREATE TABLE t(a); INSERT INTO t VALUES (1),(2),(3);"));
    EXPECT_FALSE(tabel_opvragen(db, "SELECT a FROM t WHERE a = ?1"));
    EXPECT_FALSE(tabel_opvragen_id(db, "SELECT a FROM t", 1));
    EXPECT_FALSE(tabel_opvragen_params(db, "SELECT a FROM t WHERE a > ?1 AND a < ?2", {Json(1)}));
    auto t = tabel_opvragen_params(db, "SELECT a FROM t WHERE a > ?1 AND a < ?2", {Json(1), Json(3.5)});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows, Json::parse("[[2],[3]]"));
    auto g = tabel_opvragen_getal(db, "SELECT a FROM t WHERE a >= ?", 3);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->rows, Json::parse("[[3]]"));
    auto fout = tabel_opvragen(db, "SELECT nope FROM t");
    ASSERT_FALSE(fout);
    EXPECT_NE(fout.error().find("nope"), std::string::npos);
    // The statement went back to the cache in a usable state after the failures.
    EXPECT_TRUE(tabel_opvragen_id(db, "SELECT a FROM t WHERE a = ?1", 2));
}

// A table written straight into text is, byte for byte, what the table's tree is written as:
// every kind of value, texts that need escaping or are no UTF-8, awkward column names, no rows.
TEST(Tabel, WrittenAnswerIsTheTreesText) {
    Db db = open_db();
    ASSERT_TRUE(db.exec("CREATE TABLE t(i INTEGER, r REAL, x TEXT, b BLOB, v);"
                        "INSERT INTO t VALUES (0, 25.0, '', x'00', NULL), (-9223372036854775808, -0.0, 'a\"b\\c', NULL, 1),"
                        " (9223372036854775807, 0.1, char(10, 1, 31, 127) || 'é€😀', NULL, 'x'),"
                        " (7, 1e300, CAST(x'80ff41' AS TEXT), x'ff', 2.5), (8, 1e999, 'x', NULL, -1e999),"
                        " (9, 123456789.123456789, CAST(x'c3' AS TEXT), NULL, 4.9e-324);"));
    const auto gelijk = [&](std::string_view sql, const std::vector<Json>& params) {
        auto boom = tabel_opvragen_params(db, sql, params);
        auto geschreven = tabel_geschreven_params(db, sql, params);
        ASSERT_TRUE(boom) << boom.error();
        ASSERT_TRUE(geschreven) << geschreven.error();
        ASSERT_NE(geschreven_json(*geschreven), nullptr);
        const std::string tekst = json_schrijven(*geschreven);
        // The time is the one thing that differs between two runs: the tree takes the written one.
        const Json gelezen = Json::parse(tekst);
        ASSERT_TRUE(gelezen["ms"].is_number_float()) << tekst;
        boom->ms = gelezen["ms"].get<double>();
        EXPECT_EQ(tekst, json_schrijven(tabel_json(*boom))) << sql;
        EXPECT_EQ(gelezen["rows"], boom->rows) << sql;
    };
    gelijk("SELECT i, r, x, b, v, i AS \"na\"\"am\", x AS \"é\\\" FROM t ORDER BY rowid", {});
    gelijk("SELECT i, x FROM t WHERE i > ?1 AND x <> ?2 ORDER BY i", {Json(0), Json("x")});
    gelijk("SELECT i FROM t WHERE 0", {});
    EXPECT_FALSE(tabel_geschreven(db, "SELECT i FROM t WHERE i = ?1"));
    EXPECT_FALSE(tabel_geschreven_params(db, "SELECT i FROM t", {Json(1)}));
    EXPECT_FALSE(tabel_geschreven(db, "SELECT nope FROM t"));
}
