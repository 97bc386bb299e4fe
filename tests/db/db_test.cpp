// The SQLite wrapper itself: one statement per Stmt, cached statements, nested transactions,
// the read moment.
#include "db/db.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <climits>
#include <filesystem>
#include <vector>
#include <string>

#include <gtest/gtest.h>

using namespace vz;

TEST(Db, OneStatementPerStmt) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db.has_value());
    EXPECT_TRUE(db->prepare("SELECT 1;  \n").has_value());
    auto twee = db->prepare("SELECT 1; DROP TABLE x");
    ASSERT_FALSE(twee.has_value());
    EXPECT_NE(twee.error().find("meer dan één"), std::string::npos);
}

TEST(Db, CachedStatementsComeBackResetAndUnbound) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db->exec("CREATE TABLE t (a); INSERT INTO t VALUES (1), (2), (3);"));
    for (int i = 0; i < 3; ++i) {
        auto s = db->prepare("SELECT count(*) FROM t WHERE a >= ?1");
        ASSERT_TRUE(s.has_value());
        s->bind(1, std::int64_t{2});
        ASSERT_TRUE(*s->stap());
        EXPECT_EQ(s->geheel(0), 2);
    }
    // Two at once of the same text: each its own statement.
    auto a = db->prepare("SELECT a FROM t ORDER BY a");
    auto b = db->prepare("SELECT a FROM t ORDER BY a");
    ASSERT_TRUE(*a->stap());
    ASSERT_TRUE(*b->stap());
    ASSERT_TRUE(*b->stap());
    EXPECT_EQ(a->geheel(0), 1);
    EXPECT_EQ(b->geheel(0), 2);
}

TEST(Db, NestedTransactionRollsBackOnlyItsOwnPart) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db->exec("CREATE TABLE t (a)"));
    {
        Transactie buiten(*db);
        ASSERT_FALSE(buiten.beginfout());
        ASSERT_TRUE(db->uitvoeren("INSERT INTO t VALUES (?1)", 1));
        {
            Transactie binnen(*db);
            ASSERT_TRUE(db->uitvoeren("INSERT INTO t VALUES (?1)", 2));
        }  // not committed: only row 2 goes
        ASSERT_TRUE(buiten.commit());
    }
    auto s = db->prepare("SELECT group_concat(a) FROM t");
    ASSERT_TRUE(*s->stap());
    EXPECT_EQ(s->tekst(0), "1");
    EXPECT_FALSE(db->in_transactie());
}

TEST(Db, LeesmomentOpentEnSluitAlleenZijnEigenTransactie) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db->exec("CREATE TABLE t (a); INSERT INTO t VALUES (1)"));
    {
        Leesmoment lezen(*db);
        EXPECT_TRUE(db->in_transactie());
        auto s = db->prepare("SELECT a FROM t");
        ASSERT_TRUE(*s->stap());
    }
    EXPECT_FALSE(db->in_transactie());
    {
        // Inside a write transaction it leaves that one alone.
        Transactie t(*db);
        { Leesmoment lezen(*db); }
        EXPECT_TRUE(db->in_transactie());
        ASSERT_TRUE(db->uitvoeren("INSERT INTO t VALUES (?1)", 2));
        ASSERT_TRUE(t.commit());
    }
    auto s = db->prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(*s->stap());
    EXPECT_EQ(s->geheel(0), 2);
}

TEST(Db, KolomsoortVolgtDeOpslag) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    auto s = db->prepare("SELECT 1, 1.5, 'a', X'01', NULL, CAST('2' AS INTEGER), CAST(3 AS TEXT)");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->stap(), true);
    const Kolomsoort verwacht[] = {Kolomsoort::geheel, Kolomsoort::getal, Kolomsoort::tekst, Kolomsoort::blob,
                                   Kolomsoort::null,   Kolomsoort::geheel, Kolomsoort::tekst};
    for (int c = 0; c < 7; ++c) EXPECT_EQ(s->soort(c), verwacht[c]) << c;
}

// The page cache of an opened file holds the whole file (with room to grow), within a floor
// of 2 MB and a ceiling of 256 MB; a database in memory keeps SQLite's own.
TEST(Db, PaginacheVolgtDeGrootteVanHetBestand) {
    const auto map = std::filesystem::temp_directory_path() / ("vz-db-cache-" + std::to_string(::getpid()));
    std::filesystem::create_directories(map);
    struct Geval {
        const char* naam;
        std::int64_t mb;           // bytes written into the file, in MB
        std::int64_t minstens_kib;  // the ceiling of the cache at least …
        std::int64_t hoogstens_kib; // … and at most
    };
    const Geval gevallen[] = {
        {"leeg", 0, 2048, 2048},
        {"40MB", 40, 40 * 1024, 60 * 1024},
        {"220MB", 220, 262144, 262144},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const std::string pad = (map / (std::string(g.naam) + ".sqlite")).string();
        {
            auto db = Db::openen(pad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            ASSERT_TRUE(db) << db.error();
            ASSERT_TRUE(db->exec("CREATE TABLE t (b BLOB)"));
            if (g.mb) {
                ASSERT_TRUE(db->exec("INSERT INTO t VALUES (zeroblob(" + std::to_string(g.mb << 20) + "))"));
            }
        }
        auto db = Db::openen(pad);
        ASSERT_TRUE(db) << db.error();
        auto s = db->prepare("PRAGMA cache_size");
        ASSERT_TRUE(s && *s->stap());
        const std::int64_t kib = -s->geheel(0);
        EXPECT_GE(kib, g.minstens_kib);
        EXPECT_LE(kib, g.hoogstens_kib);
    }
    // Opened only to be read, a file keeps SQLite's own cache and its schema unread.
    auto lezen = Db::openen((map / "40MB.sqlite").string(), SQLITE_OPEN_READONLY);
    ASSERT_TRUE(lezen) << lezen.error();
    auto l = lezen->prepare("PRAGMA cache_size");
    ASSERT_TRUE(l && *l->stap());
    EXPECT_EQ(l->geheel(0), -2000);
    auto geheugen = Db::geheugen();
    auto s = geheugen->prepare("PRAGMA cache_size");
    ASSERT_TRUE(s && *s->stap());
    EXPECT_EQ(s->geheel(0), -2000);
    std::filesystem::remove_all(map);
}

// A set of numbers bound to a statement answers as SQLite's own IN over the same numbers, in
// both its forms (numbers close together and far apart), at the edges of its range, for values
// that are no integer, and for an empty set.
TEST(Db, NummersetAntwoordtAlsIn) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db->exec("CREATE TABLE n (x); CREATE TABLE w (x)"));
    const std::vector<std::vector<std::int64_t>> sets = {
        {},
        {7},
        {3, 5, 5, 1, 64, 65, 127, 128, 200},                  // dense, unsorted, a double
        {-3, -1, 0, 2},                                      // below zero
        {1, 1000000, 1000000000000, -9000000000000000000},  // far apart: the sorted form
        {INT64_MIN, INT64_MAX},
    };
    // Every value of every set, its neighbours, and values that are no integer.
    ASSERT_TRUE(db->exec("INSERT INTO w VALUES (NULL), (2.0), (2.5), ('2'), ('x'), (X'02')"));
    for (const auto& set : sets)
        for (std::int64_t x : set)
            for (std::int64_t d : {-1, 0, 1}) {
                if ((d < 0 && x == INT64_MIN) || (d > 0 && x == INT64_MAX)) continue;
                ASSERT_TRUE(db->uitvoeren("INSERT INTO w VALUES (?1)", x + d));
            }
    for (const auto& set : sets) {
        ASSERT_TRUE(db->exec("DELETE FROM n"));
        for (std::int64_t x : set) ASSERT_TRUE(db->uitvoeren("INSERT INTO n VALUES (?1)", x));
        const Nummerset ns(set);
        auto s = db->prepare(
            "SELECT count(*), sum(vz_in(?1, x) = (typeof(x) = 'integer' AND x IN (SELECT x FROM n))), "
            "sum(vz_in(?1, x)) FROM w");
        ASSERT_TRUE(s.has_value());
        s->bind(1, ns);
        auto r = s->stap();
        ASSERT_TRUE(r && *r) << (r ? "" : r.error());
        EXPECT_EQ(s->geheel(1), s->geheel(0)) << "set of " << set.size();
        std::vector<std::int64_t> uniek(set);
        std::sort(uniek.begin(), uniek.end());
        uniek.erase(std::unique(uniek.begin(), uniek.end()), uniek.end());
        EXPECT_EQ(ns.grootte(), uniek.size());
        std::int64_t aanwezig = 0;
        for (std::int64_t x : uniek) aanwezig += ns.bevat(x) ? 1 : 0;
        EXPECT_EQ(aanwezig, static_cast<std::int64_t>(uniek.size()));
    }
}

// Without a set bound the statement fails instead of reading as if the set were empty, a value
// from the SQL text is no set, and no view or trigger of a file can call the function.
TEST(Db, NummersetAlleenGebonden) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db.has_value());
    for (const char* sql : {"SELECT vz_in(?1, 1)", "SELECT vz_in(1, 1)", "SELECT vz_in('vz_nummerset', 1)"}) {
        auto s = db->prepare(sql);
        ASSERT_TRUE(s.has_value()) << sql;
        auto r = s->stap();
        ASSERT_FALSE(r.has_value()) << sql;
        EXPECT_NE(r.error().find("no set of numbers bound"), std::string::npos) << r.error();
    }
    ASSERT_TRUE(db->exec("CREATE TABLE t (x); CREATE VIEW v AS SELECT vz_in(NULL, x) AS i FROM t"));
    auto s = db->prepare("SELECT i FROM v");
    EXPECT_FALSE(s.has_value() && s->stap().has_value());
}

// vz_elk with other than two values hands each row's values, in their order and as stored, to
// rij_van, and two values to rij alone; without a walk bound it fails.
TEST(Db, RijwaarnemerKrijgtElkeWaardeVanDeRij) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db->exec("CREATE TABLE t (a, b, c, d); INSERT INTO t VALUES (1, 2.5, 'x', NULL), (2, -1, '', 7)"));
    struct Walk : Rijwaarnemer {
        std::vector<std::string> rijen;
        void rij(const Waarde& x, const Waarde& y) override {
            rijen.push_back("2:" + std::to_string(x.geheel()) + "," + std::to_string(y.geheel()));
        }
        void rij_van(const Waarden& w) override {
            std::string r = std::to_string(w.size()) + ":";
            for (std::size_t i = 0; i < w.size(); ++i) {
                const Waarde v = w[i];
                r += v.soort() == Kolomsoort::null    ? "null"
                     : v.soort() == Kolomsoort::tekst ? "'" + std::string(v.tekst()) + "'"
                     : v.soort() == Kolomsoort::getal ? std::to_string(v.getal())
                                                      : std::to_string(v.geheel());
                r += ";";
            }
            rijen.push_back(r);
        }
    } walk;
    for (const char* sql : {"SELECT 1 FROM t WHERE vz_elk(?1, a, b, c, d) ORDER BY a",
                            "SELECT 1 FROM t WHERE vz_elk(?1, a, d) ORDER BY a", "SELECT 1 FROM t WHERE vz_elk(?1, a) ORDER BY a"}) {
        auto s = db->prepare(sql);
        ASSERT_TRUE(s.has_value()) << sql;
        s->bind(1, walk);
        auto r = s->stap();
        ASSERT_TRUE(r.has_value()) << r.error();
        EXPECT_FALSE(*r) << "no row comes back";
    }
    EXPECT_EQ(walk.rijen, (std::vector<std::string>{"4:1;2.500000;'x';null;", "4:2;-1;'';7;", "2:1,0", "2:2,7",
                                                    "1:1;", "1:2;"}));
    auto zonder = db->prepare("SELECT vz_elk(NULL, 1, 2, 3)");
    ASSERT_TRUE(zonder.has_value());
    auto r = zonder->stap();
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().find("no walk bound"), std::string::npos) << r.error();
}

// A failure of SQLite carries its kind, by the result code, where it is born: what the caller
// can do about it, not SQLite's English, is what code decides by.
TEST(Db, FoutHeeftDeSoortVanDeCode) {
    const auto map = std::filesystem::temp_directory_path() / ("vz_db_soort_" + std::to_string(::getpid()));
    std::filesystem::create_directories(map);
    const std::string pad = (map / "a.sqlite").string();
    auto db = Db::openen(pad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db) << db.error();
    ASSERT_TRUE(db->exec("PRAGMA foreign_keys = ON;"
                         "CREATE TABLE k (id INTEGER PRIMARY KEY, naam TEXT NOT NULL UNIQUE, n INTEGER CHECK (n >= 0));"
                         "CREATE TABLE r (id INTEGER PRIMARY KEY, k INTEGER NOT NULL REFERENCES k (id));"
                         "CREATE TABLE s (x INTEGER) STRICT;"
                         "INSERT INTO k VALUES (1, 'a', 1);"));
    // A second connection to the same file, that does not wait for the first's lock.
    auto ander = Db::openen(pad);
    ASSERT_TRUE(ander) << ander.error();
    sqlite3_busy_timeout(ander->ruw(), 0);

    struct Geval {
        const char* wat;
        std::function<Uitkomst<void>()> doen;
        Foutsoort soort;
        Opslagdetail opslag = Opslagdetail::geen;
    };
    const std::vector<Geval> gevallen = {
        {"a unique name taken", [&] { return db->uitvoeren("INSERT INTO k (naam) VALUES ('a')"); }, Foutsoort::conflict},
        {"a primary key taken", [&] { return db->uitvoeren("INSERT INTO k VALUES (1, 'b', 0)"); }, Foutsoort::conflict},
        {"a reference to no record", [&] { return db->uitvoeren("INSERT INTO r (k) VALUES (9)"); }, Foutsoort::conflict},
        {"a check refuses the value", [&] { return db->uitvoeren("UPDATE k SET n = -1"); }, Foutsoort::ongeldig},
        {"a required value missing", [&] { return db->uitvoeren("INSERT INTO k (naam) VALUES (NULL)"); },
         Foutsoort::ongeldig},
        {"a value of another type", [&] { return db->uitvoeren("INSERT INTO s VALUES ('x')"); }, Foutsoort::ongeldig},
        {"a statement that cannot run", [&] { return db->exec("SELEKT 1"); }, Foutsoort::fout},
        {"a table that is not there",
         [&]() -> Uitkomst<void> {
             if (auto s = db->prepare("SELECT * FROM weg"); !s) return fout(s.error());
             return gelukt();
         },
         Foutsoort::fout},
        {"the file held by another",
         [&]() -> Uitkomst<void> {
             Transactie tx(*db);
             if (tx.beginfout()) return fout(*tx.beginfout());
             if (auto r = db->uitvoeren("UPDATE k SET n = 2"); !r) return r;
             Transactie tweede(*ander);
             if (tweede.beginfout()) return fout(*tweede.beginfout());
             return gelukt();
         },
         Foutsoort::conflict},
        {"a file that is not there",
         [&]() -> Uitkomst<void> {
             if (auto w = Db::openen((map / "weg.sqlite").string()); !w) return fout(w.error());
             return gelukt();
         },
         Foutsoort::niet_gevonden},
        {"a file that is no database",
         [&]() -> Uitkomst<void> {
             const auto p = map / "kapot.sqlite";
             {
                 std::FILE* f = std::fopen(p.c_str(), "wb");
                 std::fputs(std::string(4096, 'x').c_str(), f);
                 std::fclose(f);
             }
             auto k = Db::openen(p.string());
             if (!k) return fout(k.error());
             return k->exec("SELECT * FROM sqlite_master");
         },
         Foutsoort::opslag, Opslagdetail::schade},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        auto r = g.doen();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().soort, g.soort) << static_cast<int>(r.error().soort) << ": " << r.error();
        EXPECT_EQ(r.error().opslag, g.opslag);
        EXPECT_FALSE(r.error().empty());  // SQLite's own text stays beside the kind
    }

    // The codes themselves, for what a test cannot easily make happen.
    struct Code {
        int rc;
        Foutsoort soort;
        Opslagdetail opslag;
    };
    for (const Code& c : {Code{SQLITE_FULL, Foutsoort::opslag, Opslagdetail::vol},
                          Code{SQLITE_IOERR_WRITE, Foutsoort::opslag, Opslagdetail::schrijffout},
                          Code{SQLITE_IOERR_FSYNC, Foutsoort::opslag, Opslagdetail::schrijffout},
                          Code{SQLITE_CORRUPT, Foutsoort::opslag, Opslagdetail::schade},
                          Code{SQLITE_NOTADB, Foutsoort::opslag, Opslagdetail::schade},
                          Code{SQLITE_BUSY, Foutsoort::conflict, Opslagdetail::geen},
                          Code{SQLITE_LOCKED, Foutsoort::conflict, Opslagdetail::geen},
                          Code{SQLITE_CONSTRAINT_TRIGGER, Foutsoort::geweigerd, Opslagdetail::geen},
                          Code{SQLITE_MISUSE, Foutsoort::fout, Opslagdetail::geen}}) {
        SCOPED_TRACE(c.rc);
        const Fout f = sqlite_fout(c.rc, "tekst");
        EXPECT_EQ(f, "tekst");
        EXPECT_EQ(f.soort, c.soort);
        EXPECT_EQ(f.opslag, c.opslag);
    }
    ander = fout("dicht");
    db = fout("dicht");
    std::error_code ec;
    std::filesystem::remove_all(map, ec);
}
