#include "kern/utf8.h"

#include <gtest/gtest.h>

using namespace vz;
using namespace std::literals;

TEST(Unicode, CaseMappingAndClasses) {
    EXPECT_EQ(naar_kleine_letters("ÀÉÎ ABC Ωmega"), "àéî abc ωmega");
    EXPECT_EQ(naar_kleine_letters("İ"), "i\u0307");
    EXPECT_EQ(naar_kleine_letters("ΟΔΟΣ ΣΑ"), "οδος σα");  // final sigma at a word end only
    EXPECT_EQ(naar_kleine_letters("Σ"), "σ");
    EXPECT_EQ(naar_hoofdletters("straße ǆ ﬁ"), "STRASSE Ǆ FI");
    EXPECT_EQ(witruimte_bijknippen("\u00a0 a b\t\u3000"), "a b");
    EXPECT_EQ(witruimte_bijknippen("   "), "");
    EXPECT_EQ(tekens_tellen("café€"), 5u);
    EXPECT_EQ(tekens_tellen("\xf0\x9f\x98"), 1u);
}

TEST(Unicode, EncoderLengthsAtEachBoundary) {
    const struct {
        char32_t c;
        const char* utf8;
    } gevallen[] = {
        {0x41, "A"},  {0x7F, "\x7F"},         {0x80, "\xC2\x80"},          {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"}, {0x20AC, "\xE2\x82\xAC"}, {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& g : gevallen) {
        std::string uit = "x";
        utf8_toevoegen(uit, g.c);
        EXPECT_EQ(uit, std::string("x") + g.utf8) << static_cast<unsigned>(g.c);
        std::size_t i = 1;
        EXPECT_EQ(utf8_volgende(uit, i), g.c);
        EXPECT_EQ(i, uit.size());
    }
}
