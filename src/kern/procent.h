// Percent-encoding of a value placed in a URL path or query.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// Byte by byte: ASCII letters, digits, "-", "." and "_" stay, every other byte becomes "%"
// and two upper-case hexadecimal digits (so ":" and "/" of an identifier are encoded too).
std::string procent_coderen(std::string_view s);
// The same with "~" kept as well: the unreserved characters of RFC 3986 stay, as libcurl's
// curl_easy_escape writes them (the Google sign-in and Calendar requests).
std::string url_coderen(std::string_view s);

}  // namespace vz
