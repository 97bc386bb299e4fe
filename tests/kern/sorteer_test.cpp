#include "kern/sorteer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace vz;

TEST(NatuurlijkeVolgorde, Cases) {
    struct Geval {
        const char *a, *b;
        int uit;  // -1 less, 0 equal, 1 greater
    } gevallen[] = {
        {"Factuur 9", "Factuur 10", -1},
        {"2024-9", "2024-10", -1},
        {"a2", "a10", -1},
        {"A2", "a2", 0},
        {"Bakker", "bakker", 0},
        {"x007", "x7", 0},
        {"x007b", "x7c", -1},
        {"", "", 0},
        {"", "0", -1},
        {"abc", "abcd", -1},
        {"1", "a", -1},
        {"2x", "a", -1},
        {"\u0662", "\u0661\u0660", 1},  // Arabic-Indic digits are ordinary characters
        {"ÉCOLE", "école", 0},
        {"123456789012345678901234567890", "99999999999999999999999999999", 1},
        {"a0001b", "a1a", 1},
    };
    for (auto& g : gevallen) {
        auto c = natuurlijk_vergelijken(g.a, g.b);
        int uit = c < 0 ? -1 : c > 0 ? 1 : 0;
        EXPECT_EQ(uit, g.uit) << g.a << " vs " << g.b;
        auto r = natuurlijk_vergelijken(g.b, g.a);
        EXPECT_EQ(r < 0 ? -1 : r > 0 ? 1 : 0, -g.uit) << g.b << " vs " << g.a;
    }
    std::vector<std::string> v = {"Factuur 10", "factuur 9", "Factuur 9", "Factuur 1"};
    std::stable_sort(v.begin(), v.end(), NatuurlijkKleiner{});
    EXPECT_EQ(v, (std::vector<std::string>{"Factuur 1", "factuur 9", "Factuur 9", "Factuur 10"}));
}

TEST(Volgorden, Reals) {
    double nan = std::nan("");
    EXPECT_EQ(reeel_gewoon_vergelijken(nan, 1.0), std::weak_ordering::equivalent);
    EXPECT_EQ(reeel_gewoon_vergelijken(1.0, 2.0), std::weak_ordering::less);
    EXPECT_EQ(byte_vergelijken("é", "z"), std::strong_ordering::greater);
    EXPECT_EQ(byte_vergelijken("ab", "abc"), std::strong_ordering::less);
}
