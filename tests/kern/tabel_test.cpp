#include "kern/tabel.h"

#include <gtest/gtest.h>

#include "db/db.h"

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
