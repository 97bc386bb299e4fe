/*
 * Both encoders share one loop and differ only in whether "~" stays.
 */
#include "kern/procent.h"

namespace vz {

namespace {

std::string coderen(std::string_view s, bool tilde_blijft) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string uit;
    uit.reserve(s.size());
    // Unsigned, so that both halves of a byte index HEX within 0 to 15; a negative char would fall
    // outside it. Byte 0xE9 gives 14 and 9, so "%E9".
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || (c == '~' && tilde_blijft)) {
            uit += static_cast<char>(c);
        } else {
            uit += '%';
            uit += HEX[c >> 4];
            uit += HEX[c & 15];
        }
    }
    return uit;
}

}  // namespace

std::string procent_coderen(std::string_view s) { return coderen(s, false); }
std::string url_coderen(std::string_view s) { return coderen(s, true); }

}  // namespace vz
