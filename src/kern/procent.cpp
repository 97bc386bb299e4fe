#include "kern/procent.h"

namespace vz {

std::string procent_coderen(std::string_view s) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string uit;
    uit.reserve(s.size());
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_') {
            uit += static_cast<char>(c);
        } else {
            uit += '%';
            uit += HEX[c >> 4];
            uit += HEX[c & 15];
        }
    }
    return uit;
}

}  // namespace vz
