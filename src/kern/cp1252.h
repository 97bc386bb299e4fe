// Windows-1252 text of the legacy product, turned into UTF-8.
//
// The older product stored texts in Windows-1252. Every byte of such a text is one
// character: 0x00-0x7F and 0xA0-0xFF are the code points of the same value, and the 32
// bytes 0x80-0x9F carry the typographic characters of the Windows code page (euro sign,
// curly quotes, dashes, Š, œ, Ÿ ...). The five bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stay the C1 control characters of the same value, so decoding
// never fails and never needs a substitute character.
//
// Callers always try UTF-8 first and fall back to this only when the bytes are not valid
// UTF-8; utf8_of_cp1252 does exactly that.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// Every byte as one character in UTF-8; the empty input gives the empty text. Never fails.
std::string cp1252_naar_utf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (shortest forms only, no surrogates, nothing
// above U+10FFFF).
bool geldige_utf8(std::string_view bytes);

// The bytes as they are when they are valid UTF-8, else decoded as Windows-1252.
std::string utf8_of_cp1252(std::string_view bytes);

}  // namespace vz
