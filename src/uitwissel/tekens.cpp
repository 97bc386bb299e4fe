#include "uitwissel/tekens.h"

namespace vz {

bool is_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        auto [c, n] = utf8_teken(s, i);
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
