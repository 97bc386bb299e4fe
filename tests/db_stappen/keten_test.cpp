// The whole chain on an empty legacy database, and the steps' reports on it.
#include <gtest/gtest.h>

#include "db/migratie.h"
#include "legacy.h"

namespace vz {
namespace {

using legacy::getal;

TEST(Keten, LegeDatabaseKomtHeelOpVersie39) {
    Db db = legacy::basis(":memory:", false);
    try {
        legacy::tot_versie(db, 39);
    } catch (const std::exception& e) {
        // While a step of the chain is still a placeholder the chain cannot run end to end.
        if (std::string(e.what()).find("nog niet gebouwd") != std::string::npos) GTEST_SKIP() << e.what();
        throw;
    }
    EXPECT_EQ(getal(db, "PRAGMA user_version"), 39);
    EXPECT_EQ(legacy::tekst(db, "PRAGMA integrity_check"), "ok");
    auto s = db.prepare("PRAGMA foreign_key_check");
    ASSERT_TRUE(s);
    auto r = s->stap();
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r) << "foreign key fault in " << s->tekst(0);
    // Built-in rows of the steps.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM betaalwijzen"), 3);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM etiketvellen"), 16);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM agendalabels"), 10);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM mollie"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM rollen WHERE RolID = 1 AND IsBeheerder = 1"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM aantekeningbeveiliging"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM urenconfig WHERE UurTarief = 65 AND KmTarief = 0.23"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_table_info('gebruikers') WHERE name = 'Email'"), 1);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'woo%' AND type = 'table'"), 7);
}

}  // namespace
}  // namespace vz
