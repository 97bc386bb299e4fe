// Percent-encoding of a value placed in a URL path or query.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// Byte by byte: ASCII letters, digits, "-", "." and "_" stay, every other byte becomes "%"
// and two upper-case hexadecimal digits (so ":" and "/" of an identifier are encoded too).
std::string procent_coderen(std::string_view s);

}  // namespace vz
