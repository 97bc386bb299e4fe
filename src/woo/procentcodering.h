// Percent-coding of the values the web-shop link puts in a URL query.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vz {

// One byte for a URL query value: ASCII letters and digits and - . : _ ~ stay, every other
// byte gives "%" and two upper-case hexadecimal digits.
std::string url_teken_coderen(std::uint8_t b);
// Byte-wise over UTF-8 through url_teken_coderen.
std::string procent_coderen_woo(std::string_view s);

}  // namespace vz
