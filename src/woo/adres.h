// Shop addresses: the stored form of what the user typed, and which plain-http addresses
// point at this computer.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// A shop address as it is stored: trimmed, no trailing "/" or "/wp-json/wc/v3", https://
// in front unless it starts with http:// or https://; empty stays empty.
std::string woo_url_normaliseren(std::string_view url);

// True for an "http://" address whose host is 127.0.0.1 or localhost (up to the first ":"
// or "/"), or that starts with "[::1]". Every other address, https ones included, is not.
bool woo_lokaal_adres(std::string_view url);

}  // namespace vz
