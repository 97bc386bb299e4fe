// Code 128 barcodes (ISO/IEC 15417) of product codes, drawn as SVG for the label document.
//
// The format, as far as this module uses it. A Code 128 symbol is a row of symbol values
// 0..106, each drawn as three bars and three spaces (six elements) whose widths of 1..4
// modules add up to 11 modules; the stop value 106 has a seventh element, a final bar, and 13
// modules. A symbol is: a start value (104 selects code set B), one value per data
// character, a check value, the stop value; a quiet zone of 10 modules lies on either side.
// In code set B a character with byte value b from 32 (space) to 126 (tilde) has the value
// b - 32. The check value is (start + sum of i x value_i) mod 103, i counting the data
// characters from 1. Only code set B is used: no set A or C, no shift, no function
// characters, so every printable ASCII text of up to 40 characters has exactly one symbol
// and n characters always take 11n + 35 modules (plus the 20 of the quiet zones).
//
// The SVG uses one unit of its viewBox per module and is stretched to the label's width and
// the bar height without keeping the aspect ratio, so every bar is a whole number of modules
// wide and all bars have the full height. No human-readable text is drawn under the bars.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// Start B, the values of the bytes, the check value, stop: n + 3 values for n characters.
// None for an empty text, more than 40 bytes, or any byte outside 32..126 (so also accented
// letters, tabs and line breaks).
std::optional<std::vector<int>> code128_waarden(std::string_view tekst);

// The modules of the values without quiet zones: '1' for a bar module, '0' for a space.
std::string code128_modulen(const std::vector<int>& waarden);

struct Streepjescode {
    std::string svg;
    double hoogte = 0;  // mm
};

// The barcode of a product label with this inner width and height (mm): 0.3 x the inner height
// high (at most 12 mm), as wide as the inner width allows with modules of at most 0.5 mm. None
// when the text cannot be encoded, the inner height is below 14 mm or a module would be
// narrower than 0.19 mm (what scanners still read when printed).
std::optional<Streepjescode> code128_etiket(std::string_view tekst, double binnen_breedte, double binnen_hoogte);

}  // namespace vz
