/*
 * Percent-codes text one byte at a time, so a multi-byte character gives several groups: é, in
 * UTF-8 the bytes C3 A9, becomes %C3%A9.
 */
#include "woo/procentcodering.h"

namespace vz {

namespace {

constexpr char kHexGroot[] = "0123456789ABCDEF";

bool ascii_letter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_cijfer(std::uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string url_teken_coderen(std::uint8_t b) {
    if (ascii_letter(b) || ascii_cijfer(b) || b == '-' || b == '.' || b == ':' || b == '_' || b == '~')
        return std::string(1, static_cast<char>(b));
    return {'%', kHexGroot[b >> 4], kHexGroot[b & 15]};
}

std::string procent_coderen_woo(std::string_view s) {
    std::string uit;
    // Three characters per byte is the largest case, so appending needs no reallocation.
    uit.reserve(s.size() * 3);
    for (unsigned char b : s) uit += url_teken_coderen(b);
    return uit;
}

}  // namespace vz
