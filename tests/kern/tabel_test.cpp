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

// The written table is the text of the tree: the same columns, values and escapes, byte for
// byte; only the time differs, so the tree gets the written one before both are compared.
TEST(Tabel, GeschrevenIsDeTekstVanDeBoom) {
    Db db = open_db();
    ASSERT_TRUE(db.exec("CREATE TABLE t(a INTEGER, b REAL, c TEXT, d BLOB, e);"
                        "INSERT INTO t VALUES (1, 2.5, 'x \"quoted\" \\ back', x'00ff', NULL);"
                        "INSERT INTO t VALUES (2, 1e999, CAST(x'80e9' AS TEXT), NULL, -1e999);"
                        "INSERT INTO t VALUES (3, 45337.0, 'tab\tline' || char(10) || char(1) || 'é€😀', '', 0.1 + 0.2);"
                        "INSERT INTO t VALUES (-9223372036854775808, -0.0, '', zeroblob(3), 1e300);"
                        "INSERT INTO t VALUES (9223372036854775807, 1e-7, NULL, NULL, 'tekst');"
                        "INSERT INTO t VALUES (9, 123456789.123456789, CAST(x'c3' AS TEXT), x'ff', 4.9e-324);"));
    const auto vergelijk = [&](const char* sql, const Uitkomst<Json>& geschreven, const Uitkomst<Tabel>& boom) {
        ASSERT_TRUE(geschreven) << geschreven.error();
        ASSERT_TRUE(boom) << boom.error();
        const auto* bytes = geschreven_json(*geschreven);
        ASSERT_NE(bytes, nullptr) << sql;
        const std::string tekst(geschreven_zicht(*bytes));
        const Json gelezen = Json::parse(tekst);
        ASSERT_TRUE(gelezen["ms"].is_number_float()) << tekst;
        EXPECT_GE(gelezen["ms"].get<double>(), 0.0);
        Json verwacht = tabel_json(*boom);
        verwacht["ms"] = gelezen["ms"];
        EXPECT_EQ(tekst, verwacht.dump(-1, ' ', false, Json::error_handler_t::replace)) << sql;
    };
    for (const char* sql : {"SELECT a, b AS bedrag, c, d, e, NULL AS leeg, 'é' AS \"kolom é\", a AS \"na\"\"am\\\" FROM t "
                            "ORDER BY a",
                            "SELECT a FROM t WHERE a > 1000 AND a < 0"})
        vergelijk(sql, tabel_geschreven(db, sql), tabel_opvragen(db, sql));
    const char* met = "SELECT a, c FROM t WHERE a >= ?1 ORDER BY a DESC";
    vergelijk(met, tabel_geschreven_getal(db, met, 2), tabel_opvragen_getal(db, met, 2));
    const char* twee = "SELECT a, c FROM t WHERE a > ?1 AND c <> ?2 ORDER BY a";
    const std::vector<Json> params{Json(0), Json("x")};
    vergelijk(twee, tabel_geschreven_params(db, twee, params), tabel_opvragen_params(db, twee, params));
    EXPECT_FALSE(tabel_geschreven_params(db, "SELECT a FROM t", {Json(1)}));
    // Failures are the tree road's: the parameters counted, SQLite's own text, no partial answer.
    EXPECT_FALSE(tabel_geschreven(db, met));
    EXPECT_FALSE(tabel_geschreven_getal(db, "SELECT a FROM t", 1));
    auto fout = tabel_geschreven(db, "SELECT nope FROM t");
    ASSERT_FALSE(fout);
    EXPECT_NE(fout.error().find("nope"), std::string::npos);
    auto halverwege = tabel_geschreven(db, "SELECT a, json(CASE WHEN a = 3 THEN '{' ELSE '1' END) FROM t ORDER BY a");
    EXPECT_FALSE(halverwege);
}

// Fields a caller writes beforehand into the rows of a written table: the very text of a
// statement that gives those values itself, the statement's stand-in where a row has none.
TEST(Tabel, EigenVeldenVanTevorenGeschreven) {
    Db db = open_db();
    ASSERT_TRUE(db.exec("CREATE TABLE t(a INTEGER PRIMARY KEY, b);"
                        "INSERT INTO t VALUES (1, 'een'), (2, 'twee'), (5, 'vijf'), (9, 'negen'), (12, NULL);"
                        "CREATE TABLE v(a INTEGER PRIMARY KEY, x, y);"
                        "INSERT INTO v VALUES (2, 'a \"b\" \\ c', 2.5), (5, NULL, CAST(x'80e9' AS TEXT)), (9, 7, 1e999), "
                        "(40, 'geen rij', 0);"));
    VoorafGeschreven vooraf;
    // Not in the order of their keys.
    auto s = db.prepare("SELECT a, x, y FROM v ORDER BY a % 3, a");
    ASSERT_TRUE(s);
    for (;;) {
        auto r = s->stap();
        ASSERT_TRUE(r);
        if (!*r) break;
        vooraf.rij(s->geheel(0));
        for (int c = 1; c <= 2; ++c) {
            kolom_schrijven(vooraf.schrijver(), *s, c);
            vooraf.veld();
        }
    }
    vooraf.klaar(2);
    EXPECT_EQ(vooraf.van(9, 0), std::optional<std::string_view>("7"));
    EXPECT_EQ(vooraf.van(9, 1), std::optional<std::string_view>("null"));
    EXPECT_FALSE(vooraf.van(9, 2));
    EXPECT_FALSE(vooraf.van(3, 0));
    EXPECT_FALSE(vooraf.van(41, 0));
    static constexpr int EIGEN[] = {2, 3};
    auto nu = tabel_geschreven_eigen(db, "SELECT a, b, 'geen' AS x, 0 AS y FROM t ORDER BY a", EIGEN,
                                     [&](const Stmt& rij, int kolom, JsonSchrijver& w) {
                                         if (auto veld = vooraf.van(rij.geheel(0), static_cast<std::size_t>(kolom - 2)))
                                             w.ruw(*veld);
                                         else
                                             kolom_schrijven(w, rij, kolom);
                                     });
    ASSERT_TRUE(nu) << nu.error();
    auto verwacht = tabel_geschreven(db,
                                     "SELECT t.a, t.b, CASE WHEN v.a IS NULL THEN 'geen' ELSE v.x END AS x, CASE WHEN "
                                     "v.a IS NULL THEN 0 ELSE v.y END AS y FROM t LEFT JOIN v ON v.a = t.a ORDER BY t.a");
    ASSERT_TRUE(verwacht) << verwacht.error();
    Json a = Json::parse(geschreven_zicht(*geschreven_json(*nu)));
    Json b = Json::parse(geschreven_zicht(*geschreven_json(*verwacht)));
    a.erase("ms");
    b.erase("ms");
    EXPECT_EQ(a.dump(), b.dump());
    EXPECT_EQ(a["rows"][2][3], "\u20ac\u00e9");  // not UTF-8: read as Windows-1252
    // A caller's text written as a TEXT value is: UTF-8 as it is, other bytes as Windows-1252.
    JsonSchrijver w;
    tekstveld_schrijven(w, "\x80 \"");
    EXPECT_EQ(geschreven_zicht(*geschreven_json(w.klaar())), "\"\u20ac \\\"\"");
}
