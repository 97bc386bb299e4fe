#include "kern/kalender.h"

#include <gtest/gtest.h>

using namespace vz;

TEST(Kalender, DaysAndDatesBothWays) {
    struct Geval {
        std::int64_t j;
        unsigned m, d;
        std::int64_t dagen;
    } gevallen[] = {
        {1970, 1, 1, 0}, {1899, 12, 30, -DAGNUMMER_1970}, {2024, 1, 15, 45306 - DAGNUMMER_1970},
        {2000, 2, 29, 11016}, {1600, 3, 1, -135080}, {1, 1, 1, -719162}, {0, 12, 31, -719163},
    };
    for (auto& g : gevallen) {
        EXPECT_EQ(dagen_sinds_1970(g.j, g.m, g.d), g.dagen) << g.j << "-" << g.m << "-" << g.d;
        auto d = datum_van_dagen(g.dagen);
        EXPECT_EQ(d.jaar, g.j);
        EXPECT_EQ(d.maand, g.m);
        EXPECT_EQ(d.dag, g.d);
    }
    for (std::int64_t n = -800000; n < 800000; n += 997) {
        auto d = datum_van_dagen(n);
        ASSERT_EQ(dagen_sinds_1970(d.jaar, d.maand, d.dag), n);
        ASSERT_TRUE(is_kalenderdatum(d.jaar, d.maand, d.dag));
    }
}

TEST(Kalender, RealDates) {
    EXPECT_TRUE(is_kalenderdatum(2000, 2, 29));
    EXPECT_FALSE(is_kalenderdatum(1900, 2, 29));
    EXPECT_FALSE(is_kalenderdatum(2023, 2, 29));
    EXPECT_FALSE(is_kalenderdatum(2023, 4, 31));
    EXPECT_FALSE(is_kalenderdatum(2023, 13, 1));
    EXPECT_FALSE(is_kalenderdatum(2023, 1, 0));
}
