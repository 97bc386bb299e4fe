/*
 * Converts bytes to base64 text and back through one shared encoder and one shared decoder, each
 * steered by an alphabet string. The decoder's lookup table is built from the same string the
 * encoder indexes, so both directions agree on every character. Padding stays outside the shared
 * decoder: the standard form strips it first, and the URL-safe form passes its text straight on.
 */
#include "kern/base64.h"

#include <array>

#include "kern/taal.h"

namespace vz {

namespace {

constexpr std::string_view kStandaard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr Drietal kOngeldig{"Ongeldige base64-tekst.", "Invalid base64 text.", "Ungültiger Base64-Text."};

std::string coderen(std::span<const std::uint8_t> in, std::string_view alfabet, bool opvullen) {
    std::string uit;
    uit.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        // Three bytes become one 24-bit number, read as four 6-bit indexes: "Man" is 0x4D616E,
        // giving 19, 22, 5, 46 and so "TWFu".
        std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        uit += alfabet[(v >> 18) & 63];
        uit += alfabet[(v >> 12) & 63];
        uit += alfabet[(v >> 6) & 63];
        uit += alfabet[v & 63];
    }
    size_t rest = in.size() - i;
    if (rest == 1) {
        std::uint32_t v = std::uint32_t(in[i]) << 16;
        uit += alfabet[(v >> 18) & 63];
        uit += alfabet[(v >> 12) & 63];
        if (opvullen) uit += "==";
    } else if (rest == 2) {
        // The missing third byte counts as zero bits: "Ma" gives 19, 22, 4, so "TWE=".
        std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8);
        uit += alfabet[(v >> 18) & 63];
        uit += alfabet[(v >> 12) & 63];
        uit += alfabet[(v >> 6) & 63];
        if (opvullen) uit += '=';
    }
    return uit;
}

std::array<std::int8_t, 256> waardetabel(std::string_view alfabet) {
    std::array<std::int8_t, 256> t;
    t.fill(-1);
    for (size_t i = 0; i < alfabet.size(); ++i) t[static_cast<unsigned char>(alfabet[i])] = static_cast<std::int8_t>(i);
    return t;
}

// Decodes characters of the alphabet only (no padding); n % 4 must not be 1 and the unused
// bits of the last character must be zero.
Uitkomst<std::vector<std::uint8_t>> decoderen(std::string_view t, const std::array<std::int8_t, 256>& tabel) {
    // A lone last character carries 6 bits, too few for a byte.
    if (t.size() % 4 == 1) return fout(std::string(tekst(kOngeldig)));
    std::vector<std::uint8_t> uit;
    uit.reserve(t.size() / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    // Unsigned, so that bytes from 0x80 up index the table at 128-255 instead of below zero.
    for (unsigned char c : t) {
        int v = tabel[c];
        if (v < 0) return fout(std::string(tekst(kOngeldig)));
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            uit.push_back(static_cast<std::uint8_t>(acc >> bits));
            // Keeps just the bits not yet written, which the final check relies on: "TWE" ends
            // with 0 left over, while "TWF" ends with 1 and is refused.
            acc &= (1u << bits) - 1;
        }
    }
    if (acc != 0) return fout(std::string(tekst(kOngeldig)));  // non-canonical trailing bits
    return uit;
}

std::span<const std::uint8_t> als_bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

std::string base64_coderen(std::span<const std::uint8_t> bytes) { return coderen(bytes, kStandaard, true); }
std::string base64_coderen(std::string_view bytes) { return base64_coderen(als_bytes(bytes)); }

Uitkomst<std::vector<std::uint8_t>> base64_decoderen(std::string_view t) {
    static const auto tabel = waardetabel(kStandaard);
    if (t.size() % 4 != 0) return fout(std::string(tekst(kOngeldig)));
    size_t opvulling = 0;
    // At most two "=" are stripped; a third, as in "A===", stays in the text and is refused by the
    // table.
    if (!t.empty() && t.back() == '=') {
        opvulling = (t.size() >= 2 && t[t.size() - 2] == '=') ? 2 : 1;
    }
    return decoderen(t.substr(0, t.size() - opvulling), tabel);
}

std::string base64url_coderen(std::span<const std::uint8_t> bytes) { return coderen(bytes, kUrl, false); }
std::string base64url_coderen(std::string_view bytes) { return base64url_coderen(als_bytes(bytes)); }

Uitkomst<std::vector<std::uint8_t>> base64url_decoderen(std::string_view t) {
    static const auto tabel = waardetabel(kUrl);
    return decoderen(t, tabel);
}

}  // namespace vz
