// The SQLite wrapper itself: one statement per Stmt, cached statements, nested transactions,
// the read moment.
#include "db/db.h"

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
