// Base64 in its two forms.
//
//   standard  alphabet A-Z a-z 0-9 + /, padded with "=" to a multiple of four characters.
//   URL-safe  alphabet A-Z a-z 0-9 - _, without padding.
//
// Decoding is strict: only the canonical text of some byte string is accepted. That means
// no white space, no characters outside the alphabet, padding exactly where the standard
// form needs it (and never in the URL-safe form), and the unused low bits of the last
// character zero, so "QR==" is refused (its only canonical spelling is "QQ=="). One byte
// string has exactly one accepted text, which keeps signatures and tokens unambiguous.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

std::string base64_coderen(std::span<const std::uint8_t> bytes);
std::string base64_coderen(std::string_view bytes);
Uitkomst<std::vector<std::uint8_t>> base64_decoderen(std::string_view tekst);

std::string base64url_coderen(std::span<const std::uint8_t> bytes);
std::string base64url_coderen(std::string_view bytes);
Uitkomst<std::vector<std::uint8_t>> base64url_decoderen(std::string_view tekst);

}  // namespace vz
