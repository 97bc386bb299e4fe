// Schema probes and small readers of the wrapper, on real SQLite files.
#include "db/hulp.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <filesystem>
#include <optional>
#include <fstream>

namespace vz {
namespace {

namespace fs = std::filesystem;

Db tabellen() {
    auto db = Db::geheugen();
    EXPECT_TRUE(db);
    EXPECT_TRUE(db->exec("CREATE TABLE Cards (MasterID INTEGER, Naam TEXT, UNIQUE (Naam));"
                         "CREATE INDEX cards_masterid ON Cards (MasterID);"
                         "CREATE VIEW kaartzicht AS SELECT * FROM Cards;"));
    return std::move(*db);
}

TEST(Hulp, TabelBestaat) {
    Db db = tabellen();
    struct {
        const char* naam;
        bool bestaat;
    } gevallen[] = {
        {"Cards", true}, {"cards", true}, {"CARDS", true},  // SQLite compares names without case
        {"kaartzicht", false},                               // a view is no table
        {"cards_masterid", false},                           // nor an index
        {"bestaatniet", false}, {"", false},
        {"cards' OR '1'='1", false},                         // a name is a value, never SQL
    };
    for (const auto& g : gevallen) {
        auto r = tabel_bestaat(db, g.naam);
        ASSERT_TRUE(r) << g.naam << ": " << r.error();
        EXPECT_EQ(*r, g.bestaat) << g.naam;
    }
}

TEST(Hulp, MislukteProbeIsEenFoutGeenAfwezigheid) {
    // A file that is no database: SQLite opens it lazily and fails at the first question.
    const fs::path pad = fs::temp_directory_path() / ("vz_geen_db_" + std::to_string(::getpid()) + ".sqlite");
    {
        std::ofstream f(pad, std::ios::binary);
        f << std::string(4096, 'x');
    }
    auto db = Db::openen(pad.string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(db) << db.error();
    auto r = tabel_bestaat(*db, "cards");
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
    EXPECT_FALSE(kolom_bestaat(*db, "cards", "MasterID"));
    EXPECT_FALSE(tabellen_lezen(*db));
    EXPECT_FALSE(view_sql_lezen(*db, "factuurstand"));
    EXPECT_FALSE(verwijzingen_naar(*db, "cards", "CardsHandle"));
    std::error_code e;
    fs::remove(pad, e);
}

TEST(Hulp, TabellenViewsEnVerwijzingen) {
    Db db = tabellen();
    ASSERT_TRUE(db.exec("CREATE TABLE regels (ID INTEGER PRIMARY KEY AUTOINCREMENT, Kaart INTEGER REFERENCES Cards (MasterID));"
                        "CREATE TABLE bijlagen (Kaart INTEGER REFERENCES Cards (MasterID), Ander INTEGER REFERENCES regels (ID));"
                        "CREATE TABLE naam (Kaart INTEGER REFERENCES Cards (Naam));"
                        "ATTACH ':memory:' AS \"b x\"; CREATE TABLE \"b x\".klanten (KlantID INTEGER);"));
    // In name order, without SQLite's own sqlite_sequence; an attached file by its name.
    EXPECT_EQ(tabellen_lezen(db), (std::vector<std::string>{"Cards", "bijlagen", "naam", "regels"}));
    EXPECT_EQ(tabellen_lezen(db, "b x"), std::vector<std::string>{"klanten"});
    EXPECT_FALSE(tabellen_lezen(db, "onbekend"));

    auto zicht = view_sql_lezen(db, "kaartzicht");
    ASSERT_TRUE(zicht) << zicht.error();
    EXPECT_EQ(*zicht, std::optional<std::string>("CREATE VIEW kaartzicht AS SELECT * FROM Cards"));
    for (const char* geen : {"Cards", "cards_masterid", "bestaatniet", "kaartzicht' OR '1'='1"}) {
        auto v = view_sql_lezen(db, geen);
        ASSERT_TRUE(v) << geen << ": " << v.error();
        EXPECT_EQ(*v, std::nullopt) << geen;
    }

    using Paren = std::vector<std::pair<std::string, std::string>>;
    auto v = verwijzingen_naar(db, "Cards", "MasterID");
    ASSERT_TRUE(v) << v.error();
    std::sort(v->begin(), v->end());
    EXPECT_EQ(*v, (Paren{{"bijlagen", "Kaart"}, {"regels", "Kaart"}}));
    EXPECT_EQ(verwijzingen_naar(db, "regels", "ID"), (Paren{{"bijlagen", "Ander"}}));
    EXPECT_EQ(verwijzingen_naar(db, "cards", "MasterID"), Paren{});  // as the file declares it
}

TEST(Hulp, SchemaProbes) {
    Db db = tabellen();
    EXPECT_EQ(kolom_bestaat(db, "cards", "MasterID"), true);
    EXPECT_EQ(kolom_bestaat(db, "cards", "masterid"), false);
    EXPECT_EQ(kolommen_van_tabel(db, "cards"), (std::vector<std::string>{"MasterID", "Naam"}));
    EXPECT_TRUE(kolommen_van_tabel(db, "bestaatniet").empty());
    EXPECT_TRUE(kolommen_van_tabel(db, "x\"); DROP TABLE Cards; --").empty());
    EXPECT_EQ(tabel_bestaat(db, "cards"), true);
    EXPECT_EQ(structuurversie_lezen(db), 0);
    EXPECT_FALSE(heeft_nieuwe_structuur(db));
    ASSERT_TRUE(db.exec("PRAGMA user_version = 2"));
    EXPECT_TRUE(heeft_nieuwe_structuur(db));
    // Only the index made with CREATE INDEX, not the one of the UNIQUE constraint.
    auto idx = indexen_op_kolom(db, "cards", "MasterID");
    ASSERT_TRUE(idx);
    EXPECT_EQ(*idx, std::vector<std::string>{"cards_masterid"});
    auto uniek = indexen_op_kolom(db, "cards", "Naam");
    ASSERT_TRUE(uniek);
    EXPECT_TRUE(uniek->empty());
    ASSERT_TRUE(indexen_op_kolom_verwijderen(db, "cards", "MasterID"));
    idx = indexen_op_kolom(db, "cards", "MasterID");
    ASSERT_TRUE(idx);
    EXPECT_TRUE(idx->empty());
    EXPECT_EQ(sql_naam_quoten("a\"b"), "\"a\"\"b\"");
}

TEST(Hulp, KolomwaardeAlsTekst) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    auto s = db->prepare("SELECT 7, 2.5, 'x', X'00', NULL");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->stap(), true);
    const char* verwacht[] = {"7", "2.5", "x", "", ""};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(kolomwaarde_tekst(*s, c), verwacht[c]) << c;
}

TEST(Hulp, DrieTeksten) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    auto s = db->prepare("SELECT ?1, NULL, 'x' WHERE ?1 > 0");
    ASSERT_TRUE(s);
    auto r = drie_teksten_lezen(*s, 7);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[0], "7");
    EXPECT_EQ((*r)[1], "");
    EXPECT_EQ((*r)[2], "x");
    s->opnieuw();
    EXPECT_FALSE(drie_teksten_lezen(*s, -1));
}

// A date column read as SQLite's date() and datetime() give it, over the forms a file may
// hold: both functions' own forms, days that do not exist, hour 24, fractions of a second, the
// "T" form, a date without time, text that is no date, day numbers, NULL and a blob.
TEST(Hulp, DatumkolomZoalsSqliteHemGeeft) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(
        "CREATE TABLE t (v);"
        "INSERT INTO t VALUES ('2024-03-01'), ('2024-02-29'), ('2023-02-29'), ('2024-02-30'), ('2024-04-31'),"
        " ('2024-13-01'), ('2024-00-10'), ('2024-03-00'), ('2024-3-01'), (' 2024-03-01'), ('2024-03-01 '),"
        " ('1900-02-29'), ('2000-02-29'), ('0000-01-01'), ('9999-12-31'),"
        " ('2024-03-01 11:00:00'), ('2024-03-01 11:00:00.5'), ('2024-03-01T11:00:00'), ('2024-03-01 11:00'),"
        " ('2024-03-01 24:00:00'), ('2024-03-01 23:60:00'), ('2024-03-01 23:59:60'), ('2024-02-30 10:00:00'),"
        " ('2024-03-01 1a:00:00'), ('0000-01-01 00:00:00'), ('9999-12-31 23:59:59'), ('2024-03-01x11:00:00'),"
        " ('gisteren'), (''), ('now'), (45352.5), (2460371), (-1), (NULL), (X'00'), (X'323032342D30332D3031');"));
    for (const auto vorm : {Datumvorm::datum, Datumvorm::datumtijd}) {
        const char* functie = vorm == Datumvorm::datum ? "date" : "datetime";
        auto s = db->prepare(std::string("SELECT v, IFNULL(") + functie + "(v), ''), quote(v) FROM t WHERE v IS NOT 'now'");
        ASSERT_TRUE(s) << s.error();
        int rijen = 0;
        std::string uit = "oud";
        for (;;) {
            auto r = s->stap();
            ASSERT_TRUE(r) << r.error();
            if (!*r) break;
            ++rijen;
            datumkolom_lezen(*db, *s, 0, vorm, uit);
            EXPECT_EQ(uit, s->tekst_zicht(1)) << functie << " " << s->tekst_zicht(2);
        }
        EXPECT_EQ(rijen, 35);
    }
}

// A column's julianday() worked out here to the bit, over the same forms and the days at the
// ends of the calendar and of the months.
TEST(Hulp, JuliaanseDagZoalsSqliteHemGeeft) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(
        "CREATE TABLE t (v);"
        "INSERT INTO t VALUES ('2024-03-01'), ('2024-02-29'), ('2023-02-29'), ('2024-02-30'), ('2024-04-31'),"
        " ('2024-13-01'), ('2024-3-01'), (' 2024-03-01'), ('1900-02-28'), ('1900-03-01'), ('2000-02-29'),"
        " ('0000-01-01'), ('0000-03-01'), ('0001-01-01'), ('1582-10-04'), ('1899-12-30'), ('1969-12-31'),"
        " ('1970-01-01'), ('9999-12-31'), ('2024-03-01 11:00:00'), ('2024-03-01 00:00:01'),"
        " ('2024-03-01 23:59:59'), ('2024-03-01 11:00:00.5'), ('2024-03-01T11:00:00'), ('2024-03-01 11:00'),"
        " ('2024-03-01 24:00:00'), ('0000-01-01 00:00:00'), ('9999-12-31 23:59:59'), ('gisteren'), (''),"
        " (45352.5), (2460371), (-1), (NULL), (X'00'), (X'323032342D30332D3031');"
        "WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 3000) INSERT INTO t SELECT "
        "strftime('%Y-%m-%d %H:%M:%S', 2415018.5 + n * 13.37) FROM d;"));
    auto s = db->prepare("SELECT v, julianday(v), quote(v) FROM t");
    ASSERT_TRUE(s) << s.error();
    int rijen = 0;
    for (;;) {
        auto r = s->stap();
        ASSERT_TRUE(r) << r.error();
        if (!*r) break;
        ++rijen;
        const auto d = juliaanse_dag_lezen(*db, *s, 0);
        ASSERT_EQ(d.has_value(), !s->is_null(1)) << s->tekst_zicht(2);
        if (d) {
            EXPECT_EQ(*d, s->getal(1)) << s->tekst_zicht(2);
        }
    }
    EXPECT_EQ(rijen, 3037);
}

// round(x, 2) worked out here to the bit: halves of a cent either side of zero (which the
// binary number holds a little above or below), amounts from the sums of real lines, negatives,
// large amounts up to where a double has no fraction, and beyond it.
TEST(Hulp, CentenAfrondenZoalsSqlite) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    auto s = db->prepare("SELECT round(?1, 2)");
    ASSERT_TRUE(s) << s.error();
    std::vector<double> waarden = {0.0, -0.0, 0.005, -0.005, 0.015, 0.025, 0.125, -0.125, 2.675, -2.675, 1.005,
                                   1.015, 1.045, 8.345, 0.001, -0.001, 0.004999999, 1e-300, -1e-300, 0.994999,
                                   0.995, 9.995, 99.995, 1234567.895, 1e15 + 0.125, 4503599627370495.5,
                                   4503599627370496.0, -4503599627370496.0, 4503599627370497.0, 1e17, -1e17};
    for (int i = -200000; i <= 200000; ++i) waarden.push_back(i / 1000.0);
    for (int i = 0; i < 200000; ++i) {
        const double a = (i % 977) * 1.21 + (i % 13) * 0.005, b = (i % 977) + (i % 7) * 0.0001;
        waarden.push_back(a - b);
        waarden.push_back(b - a);
        waarden.push_back((a - b) * 1e6 + 0.005);
    }
    std::uint64_t x = 88172645463325252ull;  // xorshift: bit patterns of every size
    for (int i = 0; i < 100000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        double d;
        const std::uint64_t bits = (x & 0x800FFFFFFFFFFFFFull) | ((1000 + x % 80) << 52);  // about 2^-23 to 2^56
        std::memcpy(&d, &bits, sizeof d);
        waarden.push_back(d);
    }
    int verschil = 0;
    for (const double w : waarden) {
        s->opnieuw();
        s->bind(1, w);
        auto r = s->stap();
        ASSERT_TRUE(r && *r);
        const double sql = s->getal(0), hier = centen_afronden_als_sql(w);
        if (std::memcmp(&sql, &hier, sizeof sql) != 0 && ++verschil <= 20)
            ADD_FAILURE() << std::setprecision(17) << w << ": " << sql << " " << hier;
    }
    EXPECT_EQ(verschil, 0);
}

// The soundness check passes a NOT NULL column of a WITHOUT ROWID table declared before its
// key, which this platform's SQLite reports as NULL for every row, and still reports a NULL
// that is really there (a schema edited past its checks) and any other finding.
TEST(Hulp, HeelheidLaatAlleenEchteBevindingenDoor) {
    struct {
        const char* naam;
        const char* opbouw;      // run on a plain connection
        const char* na_bewerken;  // the table's text put in sqlite_master afterwards, or null
        const char* verwacht;
    } gevallen[] = {
        {"key after a NOT NULL column",
         "CREATE TABLE t (k INTEGER NOT NULL, l INTEGER NOT NULL, c INTEGER NOT NULL, PRIMARY KEY (l, c)) WITHOUT ROWID;"
         "INSERT INTO t VALUES (1, 2, 3), (4, 5, 6);",
         nullptr, "ok"},
        {"the same, strict",
         "CREATE TABLE t (k INTEGER NOT NULL, l INTEGER NOT NULL, c INTEGER NOT NULL, PRIMARY KEY (l, c)) STRICT, "
         "WITHOUT ROWID; INSERT INTO t VALUES (1, 2, 3);",
         nullptr, "ok"},
        {"a real NULL in a WITHOUT ROWID table",
         "CREATE TABLE t (k INTEGER, l INTEGER NOT NULL, PRIMARY KEY (l)) WITHOUT ROWID; INSERT INTO t VALUES (1, 1), "
         "(NULL, 2);",
         "CREATE TABLE t (k INTEGER NOT NULL, l INTEGER NOT NULL, PRIMARY KEY (l)) WITHOUT ROWID", "NULL value in t.k"},
        {"a real NULL in a plain table",
         "CREATE TABLE t (k INTEGER, n TEXT); INSERT INTO t VALUES (1, 'a'), (NULL, 'b');",
         "CREATE TABLE t (k INTEGER NOT NULL, n TEXT)", "NULL value in t.k"},
        {"false reports beside a real one",
         "CREATE TABLE v (k INTEGER NOT NULL, l INTEGER NOT NULL, PRIMARY KEY (l)) WITHOUT ROWID;"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) INSERT INTO v SELECT i, i FROM n;"
         "CREATE TABLE t (k INTEGER, n TEXT); INSERT INTO t VALUES (NULL, 'b');",
         "CREATE TABLE t (k INTEGER NOT NULL, n TEXT)", "NULL value in t.k"},
    };
    for (const auto& g : gevallen) {
        const fs::path pad = fs::temp_directory_path() / ("vz-heelheid-" + std::to_string(::getpid()) + ".sqlite");
        fs::remove(pad);
        sqlite3* k = nullptr;
        ASSERT_EQ(sqlite3_open(pad.c_str(), &k), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(k, g.opbouw, nullptr, nullptr, nullptr), SQLITE_OK) << g.naam << sqlite3_errmsg(k);
        if (g.na_bewerken) {
            sqlite3_db_config(k, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
            const std::string sql = std::string("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = '") +
                                    g.na_bewerken + "' WHERE name = 't'; PRAGMA writable_schema = OFF;";
            ASSERT_EQ(sqlite3_exec(k, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << g.naam << sqlite3_errmsg(k);
        }
        sqlite3_close(k);
        auto db = Db::openen(pad.string(), SQLITE_OPEN_READONLY);
        ASSERT_TRUE(db) << g.naam;
        auto r = heelheid_lezen(*db);
        ASSERT_TRUE(r) << g.naam << ": " << r.error();
        EXPECT_EQ(*r, g.verwacht) << g.naam;
        fs::remove(pad);
    }
}

}  // namespace
}  // namespace vz
