/*
 * Recognises an image by trying signatures in a fixed order, where the first match wins.
 * Signatures that may start late are searched for in a window, the other binary ones are tested at
 * fixed places, and the text search for SVG comes last.
 */
#include "kern/afbeeldingsoort.h"

#include <algorithm>
#include <string>

namespace vz {

namespace {

// The bounds test comes first, so input that is too short is a mismatch. The cast matters because
// char may be signed: \x89 could otherwise compare as a negative number.
bool op(std::span<const std::uint8_t> b, std::size_t i, std::string_view sig) {
    if (i + sig.size() > b.size()) return false;
    return std::equal(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(i),
                      [](char x, std::uint8_t y) { return static_cast<std::uint8_t>(x) == y; });
}

// The whole signature must lie inside the window: with w = 64, the 8 bytes of PNG can start at 56
// at the latest.
std::optional<std::size_t> zoek_in_venster(std::span<const std::uint8_t> b, std::size_t w, std::string_view sig) {
    for (std::size_t i = 0; i + sig.size() <= w; ++i)
        if (op(b, i, sig)) return i;
    return std::nullopt;
}

}  // namespace

std::optional<AfbeeldingSoort> afbeelding_soort(std::span<const std::uint8_t> b) {
    const std::size_t n = b.size(), w = std::min<std::size_t>(n, 64);
    if (n >= 8)
        if (auto p = zoek_in_venster(b, w, "\x89PNG\r\n\x1a\n")) return AfbeeldingSoort{"image/png", *p};
    if (n >= 3)
        if (auto p = zoek_in_venster(b, w, "\xff\xd8\xff")) return AfbeeldingSoort{"image/jpeg", *p};
    if (n >= 4)
        if (auto p = zoek_in_venster(b, w, "GIF8")) return AfbeeldingSoort{"image/gif", *p};
    // Bytes 4 to 7, between the two marks, are not compared.
    if (n >= 13 && op(b, 0, "RIFF") && op(b, 8, "WEBP")) return AfbeeldingSoort{"image/webp", 0};
    if (n >= 2 && op(b, 0, "BM")) return AfbeeldingSoort{"image/bmp", 0};
    // "<svg" is ASCII, and no character outside ASCII lower-cases to one of its letters,
    // so an ASCII lower-casing of the first 512 bytes finds it exactly.
    std::string kop(reinterpret_cast<const char*>(b.data()), std::min<std::size_t>(n, 512));
    for (char& c : kop)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (kop.find("<svg") != std::string::npos) return AfbeeldingSoort{"image/svg+xml", 0};
    return std::nullopt;
}

}  // namespace vz
