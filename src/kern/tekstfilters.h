// Character filters over UTF-8 text: names safe for files and workbook sheets, and cutting to a number of characters.
//
// Each filter walks the text character by character (kern/utf8.h): a byte that is not
// valid UTF-8 comes out as U+FFFD, so the result is always valid UTF-8. "File-name
// characters" are < > : " / \ | ? *, the ones Windows refuses in a file name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vz {

// Each file-name character and control character becomes "-".
std::string bestandsnaam_streepjes(std::string_view s);
// The same with "_" in place of "-".
std::string bestandsnaam_lage_streepjes(std::string_view s);
// File-name characters and control characters dropped (a NUL would cut the name short).
std::string bestandsnaam_opschonen(std::string_view s);
// [ ] : * ? / \ and control characters dropped (a workbook cuts the rest to 31 characters).
std::string bladnaam_veilig(std::string_view s);
// The first n characters (the whole text when shorter); never cuts inside a character.
std::string tekens_afkappen(std::string_view s, std::size_t n);
// The last n characters (the whole text when shorter): what a screen shows of a stored key.
std::string laatste_tekens(std::string_view s, std::size_t n);
// Control characters (below 32 and 127-159) dropped, at most n characters kept.
std::string stuurtekens_weg_beperkt(std::string_view s, std::size_t n);

}  // namespace vz
