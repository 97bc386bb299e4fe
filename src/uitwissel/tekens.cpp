/*
 * Checks bytes for valid UTF-8 and repairs them on request; the repair runs the check first, so
 * valid text is simply copied.
 */
#include "uitwissel/tekens.h"

#include <cstdint>
#include <cstring>

namespace vz {

bool is_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // A part of a workbook is mostly ASCII: eight such bytes at a time.
        if (i + 8 <= s.size()) {
            std::uint64_t acht;
            std::memcpy(&acht, s.data() + i, 8);
            if (!(acht & 0x8080808080808080ull)) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        auto [c, n] = utf8_teken(s, i);
        // Length tells the two cases apart: a U+FFFD that really stands in the text takes three
        // bytes and is valid, a broken sequence reports length 1.
        if (c == 0xFFFD && n == 1) return false;
        i += n;
    }
    return true;
}

std::string utf8_gerepareerd(std::string_view s) {
    if (is_utf8(s)) return std::string(s);
    std::string uit;
    uit.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto [c, n] = utf8_teken(s, i);
        utf8_toevoegen(uit, c);
        i += n;
    }
    return uit;
}

}  // namespace vz
