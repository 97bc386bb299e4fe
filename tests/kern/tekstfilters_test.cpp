#include "kern/tekstfilters.h"

#include <gtest/gtest.h>

using namespace vz;
using namespace std::literals;

TEST(Tekstfilters, FileAndSheetNames) {
    struct Geval {
        std::string (*f)(std::string_view);
        std::string in, uit;
    } gevallen[] = {
        {bestandsnaam_streepjes, "Factuur 2024/01: A*B?", "Factuur 2024-01- A-B-"},
        {bestandsnaam_streepjes, "a\tb\u0085c", "a-b-c"},
        {bladnaam_veilig, "Q1 [2024]: *", "Q1 2024 "},
    };
    for (auto& g : gevallen) EXPECT_EQ(g.f(g.in), g.uit) << g.in;
}

TEST(Tekstfilters, Cutting) {
    EXPECT_EQ(tekens_afkappen("café", 3), "caf");
    EXPECT_EQ(tekens_afkappen("café", 4), "café");
    EXPECT_EQ(tekens_afkappen("café", 0), "");
    EXPECT_EQ(tekens_afkappen("€€€", 2), "€€");
}

TEST(Tekstfilters, DamagedUtf8NeverPassesThrough) {
    const struct {
        const char* in;
        const char* uit;
    } gevallen[] = {
        {"a\xff b", "a\uFFFD b"},
        {"\xe2\x82x \xe2\x82", "\uFFFDx \uFFFD"},  // one per broken sequence
        {"\xe0\x80", "\uFFFD\uFFFD"},               // an overlong start is no sequence
    };
    for (const auto& g : gevallen) EXPECT_EQ(tekens_afkappen(g.in, 99), g.uit) << g.in;
    EXPECT_EQ(bestandsnaam_streepjes("a\xff"), "a\uFFFD");
}
