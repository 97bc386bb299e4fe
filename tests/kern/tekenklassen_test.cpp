// The letter and digit classes by example (unicode_orakel_test.cpp holds them against
// Python's Unicode database over every code point).
#include <gtest/gtest.h>

#include "kern/utf8.h"

using namespace vz;

TEST(Tekenklassen, Voorbeelden) {
    struct G {
        char32_t c;
        bool alfa, num;
    };
    const G gevallen[] = {
        {U'a', true, false},      {U'Z', true, false},     {U'7', false, true},     {U'-', false, false},
        {U'\u00e9', true, false}, {U'\u0663', false, true}, {U'\u00bd', false, true}, {U'\u216b', true, true},
        {U'\u0345', true, false}, {U'\u20ac', false, false}, {U' ', false, false},    {U'\u4e00', true, false},
    };
    for (const auto& g : gevallen) {
        EXPECT_EQ(is_alfabetisch(g.c), g.alfa) << std::hex << static_cast<unsigned>(g.c);
        EXPECT_EQ(is_numeriek(g.c), g.num) << std::hex << static_cast<unsigned>(g.c);
    }
    EXPECT_EQ(alleen_alfanumeriek("F 2024-001/é½€"), "F2024001é½");
}
