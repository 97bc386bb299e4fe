// UTF-8 walking, the Unicode character classes the modules ask about, and case mapping.
//
// Texts are UTF-8. "Character" means one Unicode scalar value, never a byte: every count
// here counts characters. Each function is pure: it never fails and never changes its
// input. A byte that is not part of valid UTF-8 is read as U+FFFD, so even damaged input
// gives valid output. utf8_toevoegen is the one encoder of the program: every place that
// writes the bytes of a code point calls it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vz {

// The character at byte `i`, moving `i` past it (U+FFFD and one byte for an invalid one).
char32_t utf8_volgende(std::string_view s, std::size_t& i);
// Appends the 1 to 4 UTF-8 bytes of code point c (below 2^21; a surrogate or a value past
// U+10FFFF is written by the same bit pattern, so the caller decides what it accepts).
void utf8_toevoegen(std::string& uit, char32_t c);
std::size_t tekens_tellen(std::string_view s);

// Unicode White_Space: U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000-U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_witruimte(char32_t c);
// Control characters (general category Cc): U+0000-U+001F and U+007F-U+009F.
bool is_stuurteken(char32_t c);

// The full Unicode lower-case mapping (one character may become several, and a capital
// sigma at the end of a word becomes the final sigma).
std::string naar_kleine_letters(std::string_view s);
// The full Unicode upper-case mapping ("ß" gives "SS").
std::string naar_hoofdletters(std::string_view s);
// White space (as is_witruimte) removed from both ends.
std::string_view witruimte_bijknippen(std::string_view s);
// Every white-space character (as is_witruimte) removed, wherever it stands.
std::string witruimte_weg(std::string_view s);
// The text as valid UTF-8: each byte that is not part of valid UTF-8 becomes U+FFFD.
std::string utf8_herstellen(std::string_view s);

// Unicode property Alphabetic; general category Nd, Nl or No; either of the two.
bool is_alfabetisch(char32_t c);
bool is_numeriek(char32_t c);
bool is_alfanumeriek(char32_t c);
// Only the characters of the text that are letters or digits (is_alfanumeriek), in order.
std::string alleen_alfanumeriek(std::string_view s);

}  // namespace vz
