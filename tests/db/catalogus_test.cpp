// The connection's schema catalogue: answers that follow every change of the file's schema, by
// this connection or another, through rolled-back transactions and savepoints, read from the
// schema only when it changed, and a failed read passed on as a failure.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "db/hulp.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

struct Bestand {
    fs::path pad;
    explicit Bestand(const std::string& naam)
        : pad(fs::temp_directory_path() / ("vz_catalogus_" + naam + "_" + std::to_string(::getpid()) + ".sqlite")) {
        weg();
    }
    ~Bestand() { weg(); }
    void weg() {
        std::error_code e;
        for (const char* staart : {"", "-journal", "-wal", "-shm"}) fs::remove(pad.string() + staart, e);
    }
    Db openen() const {
        auto db = Db::openen(pad.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        EXPECT_TRUE(db) << db.error();
        return std::move(*db);
    }
};

bool tabel(Db& db, const char* naam) {
    auto r = tabel_bestaat(db, naam);
    EXPECT_TRUE(r) << naam << ": " << r.error();
    return r && *r;
}

bool kolom(Db& db, const char* t, const char* k) {
    auto r = kolom_bestaat(db, t, k);
    EXPECT_TRUE(r) << t << "." << k << ": " << r.error();
    return r && *r;
}

// The statements a connection runs that read the schema table, counted by SQLite's trace.
struct Schemalezingen {
    int aantal = 0;
    explicit Schemalezingen(Db& db) {
        sqlite3_trace_v2(db.ruw(), SQLITE_TRACE_STMT, &Schemalezingen::tellen, this);
    }
    static int tellen(unsigned, void* zelf, void*, void* x) {
        const std::string sql = static_cast<const char*>(x);
        if (sql.find("sqlite_master") != std::string::npos || sql.find("pragma_table_info") != std::string::npos)
            ++static_cast<Schemalezingen*>(zelf)->aantal;
        return 0;
    }
};

// Made, renamed, given a column and dropped, each change seen by the next question of the
// connection that made it and of a second connection to the same file.
TEST(Schemacatalogus, VolgtWijzigingenVanBeideVerbindingen) {
    Bestand b("wijzig");
    Db een = b.openen();
    Db twee = b.openen();
    ASSERT_TRUE(een.exec("CREATE TABLE klanten (KlantID INTEGER)"));
    EXPECT_TRUE(tabel(een, "klanten"));
    EXPECT_TRUE(tabel(twee, "KLANTEN"));
    EXPECT_FALSE(kolom(twee, "klanten", "Naam"));
    EXPECT_FALSE(tabel(een, "uren"));
    struct Stap {
        Db* door;
        const char* sql;
        const char* tabel;  // afterwards there, with `kolom` when given
        const char* kolom;
        const char* weg;  // afterwards gone
    };
    const Stap stappen[] = {
        {&een, "CREATE TABLE uren (ID INTEGER)", "uren", "ID", nullptr},
        {&twee, "CREATE TABLE ritten (ID INTEGER)", "ritten", "ID", nullptr},
        {&een, "ALTER TABLE klanten ADD COLUMN Naam TEXT", "klanten", "Naam", nullptr},
        {&twee, "ALTER TABLE klanten ADD COLUMN Plaats TEXT", "klanten", "Plaats", nullptr},
        {&een, "ALTER TABLE uren RENAME TO urenregels", "urenregels", "ID", "uren"},
        {&twee, "ALTER TABLE ritten RENAME TO ritregels", "ritregels", "ID", "ritten"},
        {&een, "DROP TABLE urenregels", "klanten", "KlantID", "urenregels"},
        {&twee, "DROP TABLE ritregels", "klanten", "Naam", "ritregels"},
    };
    for (const auto& s : stappen) {
        ASSERT_TRUE(s.door->exec(s.sql)) << s.sql;
        for (Db* db : {&een, &twee}) {
            const char* wie = db == &een ? " (this connection)" : " (the other)";
            EXPECT_TRUE(tabel(*db, s.tabel)) << s.sql << wie;
            EXPECT_TRUE(kolom(*db, s.tabel, s.kolom)) << s.sql << wie;
            if (s.weg) {
                EXPECT_FALSE(tabel(*db, s.weg)) << s.sql << wie;
                EXPECT_FALSE(kolom(*db, s.weg, "ID")) << s.sql << wie;
            }
        }
    }
}

// A rollback can bring an earlier schema version number back: what was read inside must not
// be taken for the schema that later carries that number, whether the next change is this
// connection's or another's.
TEST(Schemacatalogus, TeruggedraaideWijzigingen) {
    Bestand b("terug");
    Db een = b.openen();
    Db twee = b.openen();
    ASSERT_TRUE(een.exec("CREATE TABLE klanten (KlantID INTEGER)"));
    {
        // Inside a transaction: seen there, gone after the rollback, and another connection's
        // change with the same version number is what the next question sees.
        Transactie t(een);
        ASSERT_FALSE(t.beginfout());
        ASSERT_TRUE(een.exec("CREATE TABLE proef (A INTEGER)"));
        EXPECT_TRUE(tabel(een, "proef"));
        EXPECT_TRUE(kolom(een, "proef", "A"));
    }
    ASSERT_TRUE(twee.exec("CREATE TABLE ander (B INTEGER)"));
    EXPECT_FALSE(tabel(een, "proef"));
    EXPECT_FALSE(kolom(een, "proef", "A"));
    EXPECT_TRUE(tabel(een, "ander"));
    // A savepoint rolled back, then another change made in the same transaction.
    ASSERT_TRUE(een.exec("BEGIN"));
    ASSERT_TRUE(een.exec("SAVEPOINT s"));
    ASSERT_TRUE(een.exec("ALTER TABLE klanten ADD COLUMN Naam TEXT"));
    EXPECT_TRUE(kolom(een, "klanten", "Naam"));
    ASSERT_TRUE(een.exec("ROLLBACK TO s"));
    ASSERT_TRUE(een.exec("ALTER TABLE klanten ADD COLUMN Plaats TEXT"));
    EXPECT_FALSE(kolom(een, "klanten", "Naam"));
    EXPECT_TRUE(kolom(een, "klanten", "Plaats"));
    {
        // The same through a nested Transactie (a savepoint).
        Transactie binnen(een);
        ASSERT_FALSE(binnen.beginfout());
        ASSERT_TRUE(een.exec("CREATE TABLE tijdelijk (C INTEGER)"));
        EXPECT_TRUE(tabel(een, "tijdelijk"));
    }
    ASSERT_TRUE(een.exec("CREATE TABLE blijvend (D INTEGER)"));
    EXPECT_FALSE(tabel(een, "tijdelijk"));
    EXPECT_TRUE(tabel(een, "blijvend"));
    ASSERT_TRUE(een.exec("COMMIT"));
    EXPECT_TRUE(tabel(twee, "blijvend"));
    EXPECT_TRUE(kolom(twee, "klanten", "Plaats"));
    EXPECT_FALSE(kolom(twee, "klanten", "Naam"));
}

// Questions without a change between them read the schema once (its version number is all
// the later ones read); a change makes the next question read it again.
TEST(Schemacatalogus, LeestHetSchemaAlleenNaEenWijziging) {
    Bestand b("eenmaal");
    Db een = b.openen();
    Db twee = b.openen();
    ASSERT_TRUE(een.exec("CREATE TABLE klanten (KlantID INTEGER, Naam TEXT)"));
    Schemalezingen lezingen(een);
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(tabel(een, "klanten"));
        EXPECT_FALSE(tabel(een, "uren"));
        EXPECT_TRUE(kolom(een, "klanten", "Naam"));
        EXPECT_FALSE(kolom(een, "klanten", "naam"));  // column names exactly
    }
    EXPECT_EQ(lezingen.aantal, 2);  // the tables, and the columns of klanten
    ASSERT_TRUE(twee.exec("CREATE TABLE uren (ID INTEGER)"));
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(tabel(een, "uren"));
    EXPECT_EQ(lezingen.aantal, 3);
}

// A schema that cannot be read is a failure of storage, on the first question and on one after
// answers were given, never "absent".
TEST(Schemacatalogus, EenMislukteLezingIsEenFout) {
    Bestand b("schade");
    {
        Db db = b.openen();
        ASSERT_TRUE(db.exec("CREATE TABLE klanten (KlantID INTEGER); CREATE TABLE uren (ID INTEGER)"));
    }
    // The schema table's page made unreadable: its b-tree page type (the byte after the file
    // header) is no type SQLite knows.
    auto beschadigen = [&] {
        std::fstream f(b.pad, std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(f);
        f.seekp(100);
        f.put(static_cast<char>(0x55));
        // A new schema version and change counter: a connection that holds the file open
        // must read it again.
        for (std::streamoff plek : {24, 40}) {
            f.seekp(plek + 3);
            f.put(static_cast<char>(0x7f));
        }
    };
    Db open = b.openen();
    EXPECT_TRUE(tabel(open, "klanten"));
    EXPECT_TRUE(kolom(open, "uren", "ID"));
    beschadigen();
    Db later = b.openen();
    for (Db* db : {&open, &later}) {
        auto t = tabel_bestaat(*db, "klanten");
        ASSERT_FALSE(t) << (db == &open ? "open" : "later");
        EXPECT_EQ(t.error().soort, Foutsoort::opslag) << t.error();
        EXPECT_EQ(t.error().opslag, Opslagdetail::schade) << t.error();
        auto k = kolom_bestaat(*db, "uren", "ID");
        ASSERT_FALSE(k);
        EXPECT_EQ(k.error().soort, Foutsoort::opslag) << k.error();
    }
}

}  // namespace
}  // namespace vz
