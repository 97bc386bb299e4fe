// A first screenful in the list's own order without its count reads no further than its
// first rows: a row past them that fails when it is stepped to never is.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "db/paginavolgorde.h"

using namespace vz;

namespace {

// Three rows, then one whose value fails (abs of the smallest integer overflows).
constexpr const char* LIJST = "SELECT abs(column1), abs(column1) FROM (VALUES (1), (2), (3), (-9223372036854775808))";

}  // namespace

TEST(Kopkiezen, ZonderTellingLeestDeLijstNietVerderDanZijnKop) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db) << db.error();
    struct Geval {
        std::size_t n;
        bool tellen;
        bool lukt;
        std::vector<std::int64_t> nummers;
    };
    const Geval gevallen[] = {
        {0, false, true, {}},        {1, false, true, {1}},      {3, false, true, {1, 2, 3}},
        {4, false, false, {}},       {0, true, false, {}},       {1, true, false, {}},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(std::to_string(g.n) + (g.tellen ? " counted" : ""));
        auto kop = kop_kiezen(*db, LIJST, Kopvolgorde::lijst, 1, g.n, g.tellen);
        ASSERT_EQ(static_cast<bool>(kop), g.lukt);
        if (kop) {
            EXPECT_EQ(kop->nummers, g.nummers);
        }
    }
    // A sorted first screenful weighs every row: it is read whole, counted or not.
    EXPECT_FALSE(kop_kiezen(*db, LIJST, Kopvolgorde::getal, 1, 1, false));
}
