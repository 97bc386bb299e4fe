/*
 * Checks the UTF-8 helpers for case mapping, trimming, counting, encoding and decoding, at the
 * level of bytes. The mapping cases compare fixed texts; the trimming test compares the helper
 * with a slow walk built on the decoder, and the encoder test sends its own output back through
 * that decoder. The decoder takes the position by reference and moves it past what it read, which
 * both the walk and the round trip depend on.
 */
#include "kern/utf8.h"

#include <gtest/gtest.h>

using namespace vz;
using namespace std::literals;

TEST(Unicode, CaseMappingAndClasses) {
    EXPECT_EQ(naar_kleine_letters("ÀÉÎ ABC Ωmega"), "àéî abc ωmega");
    // Lowercasing can lengthen the text: this capital takes two bytes, its lower case with the
    // combining dot three.
    EXPECT_EQ(naar_kleine_letters("İ"), "i\u0307");
    EXPECT_EQ(naar_kleine_letters("ΟΔΟΣ ΣΑ"), "οδος σα");  // final sigma at a word end only
    EXPECT_EQ(naar_kleine_letters("Σ"), "σ");
    // One character may become two, as with the sharp s and the fi ligature.
    EXPECT_EQ(naar_hoofdletters("straße ǆ ﬁ"), "STRASSE Ǆ FI");
    EXPECT_EQ(witruimte_bijknippen("\u00a0 a b\t\u3000"), "a b");
    EXPECT_EQ(witruimte_bijknippen("   "), "");
    EXPECT_EQ(tekens_tellen("café€"), 5u);
    // A four-byte sequence cut off after three bytes counts as one character, not three.
    EXPECT_EQ(tekens_tellen("\xf0\x9f\x98"), 1u);
}

// Trimming finds ASCII ends from the outside in; it must give the same part of the text as a
// walk that decodes every character, also where Unicode space, broken sequences or a lone
// continuation byte stand at an end.
TEST(Unicode, TrimmingGivesTheSamePartAsAFullWalk) {
    const auto door_alles = [](std::string_view s) {
        std::size_t begin = s.size(), eind = 0;
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t p = i;
            if (!is_witruimte(utf8_volgende(s, i))) {
                if (begin == s.size()) begin = p;
                eind = i;
            }
        }
        // Where everything is space, begin was never set; the empty part then points at the start
        // of s.
        return begin == s.size() ? s.substr(0, 0) : s.substr(begin, eind - begin);
    };
    const std::string_view gevallen[] = {
        ""sv, " "sv, "\t\n\v\f\r "sv, "a"sv, "  a  "sv, "\tab c\n"sv, "x\u00a0"sv, "\u00a0x"sv,
        "\u3000 a b \u2028"sv, " \u00a0 "sv, "\u00a0"sv, " \xC3"sv, "\xC3 "sv, "\xE2\x80 x"sv, "x \xE2\x80"sv,
        "\x80" "abc\x80"sv, " \xBF"sv, "caf\u00e9"sv, "\u00e9t\u00e9 "sv, "a\u2003"sv, "\x85"sv, "\xC2\x85" "a\xC2\x85"sv,
        "\0a\0"sv, " x\u00a0y "sv,
    };
    for (const std::string_view g : gevallen) {
        const std::string_view snel = witruimte_bijknippen(g), traag = door_alles(g);
        EXPECT_EQ(snel, traag) << testing::PrintToString(std::string(g));
        // Equal text does not prove an equal place: empty results must also start at the same
        // offset.
        EXPECT_EQ(snel.data() - g.data(), traag.data() - g.data()) << testing::PrintToString(std::string(g));
    }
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
