// The whole road: base structure and fixed rows, the customer step, then every step to the
// newest version. The result must be sound and its schema must match the reviewed golden file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "opwaardering/hulp.h"
#include "opwaardering/migratie.h"
#include "legacy.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// Every schema object in a stable order: type, name, table, then its SQL text (CR shown as \r).
std::string schema_tekst(Db& db) {
    auto s = db.prepare(
        "SELECT type, name, tbl_name, IFNULL(sql, '') FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
        "ORDER BY type, name");
    if (!s) throw std::runtime_error(s.error());
    std::string uit;
    for (;;) {
        auto r = s->stap();
        if (!r) throw std::runtime_error(r.error());
        if (!*r) break;
        uit += "-- " + s->tekst(0) + " " + s->tekst(1) + " on " + s->tekst(2) + "\n";
        for (char c : s->tekst(3)) {
            if (c == '\r') uit += "\\r";
            else uit += c;
        }
        uit += "\n\n";
    }
    return uit;
}

TEST(Keten, VanBasisstructuurTotNieuwsteVersie) {
    Db db = legacy::basis();
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys = OFF"));
    auto v2 = migratie_v2_klanten(db);
    ASSERT_TRUE(v2) << v2.error();
    auto stappen = migraties_uitvoeren(db, {});
    ASSERT_TRUE(stappen) << stappen.error();
    EXPECT_EQ(stappen->size(), 37u);
    EXPECT_EQ(structuurversie_lezen(db), SCHEMA_NIEUWSTE);
    EXPECT_EQ(legacy::tekst(db, "PRAGMA integrity_check"), "ok");
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys = ON"));
    EXPECT_EQ(legacy::getal(db, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);

    // Asking the view for one customer reads only that customer's documents and payments.
    {
        auto s = db.prepare("EXPLAIN QUERY PLAN SELECT * FROM factuurstand WHERE KlantID = ?1");
        ASSERT_TRUE(s);
        std::string plan;
        while (*s->stap()) plan += s->tekst(3) + "\n";
        EXPECT_NE(plan.find("USING INDEX cards_klant (KlantID=?)"), std::string::npos) << plan;
        EXPECT_NE(plan.find("USING INDEX cardpayments_card (CardsHandle=?)"), std::string::npos) << plan;
    }

    const std::string nu = schema_tekst(db);
    const fs::path golden = fs::path(VZ_BRON) / "tests/opwaardering/schema.golden";
    if (const char* schrijf = std::getenv("VZ_GOLDEN_SCHRIJVEN"); schrijf && std::string(schrijf) == "1") {
        std::ofstream(golden, std::ios::binary) << nu;
        GTEST_SKIP() << "golden file written: " << golden;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << golden << " (write it with VZ_GOLDEN_SCHRIJVEN=1 and review it)";
    std::stringstream verwacht;
    verwacht << in.rdbuf();
    EXPECT_EQ(nu, verwacht.str()) << "the schema changed; review and rewrite the golden file";
}

}  // namespace
}  // namespace vz
