/*
 * Produces UTF-8 from bytes that may be in either of two encodings. The strict UTF-8 check has to
 * come first: Windows-1252 decoding accepts any bytes, so it would turn a valid "é" (C3 A9) into
 * two characters. No state is kept between calls.
 */
#include "kern/cp1252.h"

#include <cstdint>

#include "kern/utf8.h"

namespace vz {

namespace {

// Code points of the bytes 0x80-0x9F, indexed by the low five bits.
constexpr std::uint16_t kC1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::string cp1252_naar_utf8(std::string_view bytes) {
    std::string uit;
    uit.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            uit += static_cast<char>(b);
            continue;
        }
        // The byte 0x80 takes entry 0, U+20AC, and is written as E2 82 AC; 0xE9 is its own code
        // point and becomes C3 A9.
        utf8_toevoegen(uit, (b < 0xA0) ? char32_t{kC1[b & 0x1F]} : char32_t{b});
    }
    return uit;
}

bool geldige_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* eind = p + bytes.size();
    while (p < eind) {
        unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int n;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // C0 and C1 are left out because they could only start overlong forms of ASCII.
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            if (b == 0xE0) lo = 0xA0;       // no overlong forms
            else if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            if (b == 0xF0) lo = 0x90;
            else if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the input, and keeps the reads of p[1] to p[n]
        // within bounds.
        if (eind - p <= n) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (int i = 2; i <= n; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += n + 1;
    }
    return true;
}

std::string utf8_of_cp1252(std::string_view bytes) {
    if (geldige_utf8(bytes)) return std::string(bytes);
    return cp1252_naar_utf8(bytes);
}

}  // namespace vz
