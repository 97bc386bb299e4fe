// UTF-8 checks of the Excel exchange on top of the shared UTF-8 walking (kern/utf8.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "kern/utf8.h"

namespace vz {

// The code point at byte i and its length in bytes; an invalid sequence gives U+FFFD with
// length 1.
inline std::pair<char32_t, std::size_t> utf8_teken(std::string_view s, std::size_t i) {
    std::size_t j = i;
    const char32_t c = utf8_volgende(s, j);
    return {c, j - i};
}
// Valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF)?
bool is_utf8(std::string_view s);
// Invalid sequences replaced by U+FFFD.
std::string utf8_gerepareerd(std::string_view s);

}  // namespace vz
