// Joining PDF files into one, in the given order, without a PDF library.
//
// Meant for the PDFs this program makes itself (html_naar_pdf): a classic cross-reference
// table, no encryption, no later additions, every object in use of generation 0. Each input
// keeps its objects under numbers shifted past the inputs before it, its catalog is left
// out, and its page-tree root hangs under one new root; stream data is copied unchanged.
// Anything outside that shape is refused with "PDF samenvoegen: <reden>" (Dutch whatever
// the language), and no partial result is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

Uitkomst<std::vector<std::uint8_t>> pdf_samenvoegen(const std::vector<std::vector<std::uint8_t>>& invoer);

// The readers the merge is made of, open for tests.

// From `pos`: PDF white space, then a run of decimal digits (no sign). Answers the value and
// the position after its last digit; nothing without digits, at the end or beyond 64 bits.
std::optional<std::pair<std::uint64_t, std::size_t>> pdf_getal_lezen(std::string_view b, std::size_t pos);

enum class PdfGetalSoort { Afwezig, Getal, Verwijzing };
// The number after the first occurrence of `sleutel` ("/Size") that a delimiter follows;
// a reference ("12 0 R") gives its object number.
std::pair<std::uint64_t, PdfGetalSoort> pdf_sleutel_getal(std::string_view b, std::string_view sleutel);

// The end of the value that starts at `pos`: after the ">>" that closes a dictionary, or at
// the next "endobj" for anything else; the length when the bytes run out.
std::size_t pdf_dict_einde(std::string_view b, std::size_t pos);

}  // namespace vz
