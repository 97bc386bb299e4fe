// QR codes for the pay-online and quote-approval links of documents.
//
// The format in brief. A QR Code (model 2) symbol is a square of w = 4v + 17 modules for
// version v. Fixed "function patterns" let a scanner find and read it: three 7×7 finder
// squares in the corners (each with a light separator), two timing lines of alternating
// modules on row 6 and column 6, 5×5 alignment squares from version 2 on, two copies of the
// 15-bit format information (error-correction level and mask) around the finders, and from
// version 7 on two 6×3 blocks of version information. Everything else carries the data:
// a bit stream (mode, length, the bytes, terminator, padding) cut into codewords, split
// into blocks, each block extended with Reed-Solomon error-correction codewords over
// GF(256), the blocks interleaved, and the bits laid in a zig-zag of two-column strips
// from the bottom-right corner. One of eight fixed masks is XORed over the data area to
// avoid patterns that confuse scanners; the encoder tries all eight and keeps the one with
// the lowest penalty score.
//
// This encoder's fixed choices: one byte-mode segment (the UTF-8 bytes as they are, no ECI),
// error-correction level M, versions 1 to 10 (14 to 213 bytes), and the SVG form below.
// The penalty follows the usual rules with two deliberate differences that only change which
// valid mask wins: each light side of a finder-like run scores on its own and never counts
// the quiet zone as light, and the dark share is rounded down to a whole percent first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// The symbol as one line of SVG (4-module quiet zone, one user unit per module, no width or
// height so the page sizes it), or nothing for an empty text or one over 213 bytes.
// Pure; safe on any thread.
std::optional<std::string> qr_svg(std::string_view tekst);

// The module matrix behind qr_svg (true = dark, row-major, w × w, without quiet zone).
struct QrSymbool {
    int versie = 0;
    int breedte = 0;
    int masker = 0;
    std::vector<std::uint8_t> donker;
    std::vector<std::uint8_t> functie;  // 1 where a function pattern or format/version information lies
    bool op(int rij, int kolom) const { return donker[static_cast<size_t>(rij * breedte + kolom)] != 0; }
};
std::optional<QrSymbool> qr_symbool(std::string_view tekst);

// The 15-bit format information for level M and a mask, and the 18-bit version information.
std::uint32_t qr_formaat_bits(int masker);
std::uint32_t qr_versie_bits(int versie);

}  // namespace vz
