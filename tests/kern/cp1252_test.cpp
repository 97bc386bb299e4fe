/*
 * Compares the Windows-1252 conversion with expectations built separately, from a code point table
 * and a small UTF-8 encoder, for all 256 byte values. The last test covers the choice between the
 * two encodings: text that is valid UTF-8 stays as it is, and other text is converted from
 * Windows-1252.
 */
#include "kern/cp1252.h"

#include <gtest/gtest.h>

using namespace vz;

namespace {
// Independent expectation: the windows-1252 index of the WHATWG Encoding Standard for
// 0x80-0x9F, written out as code points.
constexpr char32_t kWhatwg[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Handles code points up to U+FFFF, enough for the table: 0x20AC gives E2 82 AC.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}
}  // namespace

TEST(Cp1252, NamedCharacters) {
    EXPECT_EQ(cp1252_naar_utf8("\x80"), "€");
    EXPECT_EQ(cp1252_naar_utf8("\x95"), "•");
    EXPECT_EQ(cp1252_naar_utf8("\x8a"), "Š");
    EXPECT_EQ(cp1252_naar_utf8("\x9c"), "œ");
    EXPECT_EQ(cp1252_naar_utf8("\x9f"), "Ÿ");
    EXPECT_EQ(cp1252_naar_utf8("\x80\xe9\x9c"), "€éœ");
    // The literal is split because a hex escape would otherwise take the following "a" as another
    // digit.
    EXPECT_EQ(cp1252_naar_utf8("\x93" "a\x94"), "“a”");
    EXPECT_EQ(cp1252_naar_utf8("\x8a"), "Š");  // the full table for every caller
    // 0x81 has no printable character and maps to the control code point U+0081, two bytes in
    // UTF-8.
    EXPECT_EQ(cp1252_naar_utf8("\x81"), "\xc2\x81");
    EXPECT_EQ(cp1252_naar_utf8(""), "");
}

TEST(Cp1252, EveryByteMapsLikeTheWhatwgIndex) {
    for (int b = 0; b < 256; ++b) {
        char32_t verwacht = (b >= 0x80 && b < 0xA0) ? kWhatwg[b - 0x80] : char32_t(b);
        std::string in(1, char(b));
        EXPECT_EQ(cp1252_naar_utf8(in), utf8(verwacht)) << "byte " << b;
    }
    std::string ascii = "Pure ASCII tekst, 0-9 {}[]\t\n";
    EXPECT_EQ(cp1252_naar_utf8(ascii), ascii);
}

TEST(Cp1252, Utf8IsTriedFirst) {
    struct Geval {
        const char* in;
        bool geldig;
    } gevallen[] = {
        {"", true},           {"abc", true},         {"é", true},          {"\xe2\x82\xac", true},
        {"\xf0\x9f\x98\x80", true}, {"\x80", false},  {"\xc0\xaf", false},   {"\xe0\x80\xaf", false},
        {"\xed\xa0\x80", false},    {"\xf4\x90\x80\x80", false}, {"\xc3", false}, {"\xe2\x82", false},
        {"\xf5\x80\x80\x80", false},
    };
    // The refused inputs include overlong forms, a surrogate, values above U+10FFFF and sequences
    // cut short.
    for (auto& g : gevallen) EXPECT_EQ(geldige_utf8(g.in), g.geldig) << g.in;
    EXPECT_EQ(utf8_of_cp1252("café"), "café");
    // E9 opens a three-byte sequence that never follows, so the text is not UTF-8 and falls back
    // to Windows-1252.
    EXPECT_EQ(utf8_of_cp1252("caf\xe9"), "café");
}
