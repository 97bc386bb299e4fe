/*
 * Brings a typed shop address into one stored form and recognises plain-http addresses of this
 * computer, by text comparison alone.
 */
#include "woo/adres.h"

namespace vz {

std::string woo_url_normaliseren(std::string_view url) {
    std::string s(url);
    auto b = s.find_first_not_of(" \t\r\n\f\v");
    auto e = s.find_last_not_of(" \t\r\n\f\v");
    s = b == std::string::npos ? std::string{} : s.substr(b, e - b + 1);
    while (!s.empty() && s.back() == '/') s.pop_back();
    // Slashes are stripped before this test, or a trailing one would hide the suffix, and again
    // after the cut.
    constexpr std::string_view API = "/wp-json/wc/v3";
    if (s.size() >= API.size() && s.compare(s.size() - API.size(), API.size(), API) == 0) {
        s.resize(s.size() - API.size());
        while (!s.empty() && s.back() == '/') s.pop_back();
    }
    if (s.empty()) return s;
    if (s.starts_with("https://") || s.starts_with("http://")) return s;
    return "https://" + s;
}

bool woo_lokaal_adres(std::string_view url) {
    constexpr std::string_view HTTP = "http://";
    if (!url.starts_with(HTTP)) return false;
    std::string_view rest = url.substr(HTTP.size());
    // Tested before the host is cut at ":", which would leave only "[" of this form.
    if (rest.starts_with("[::1]")) return true;
    std::string_view host = rest.substr(0, rest.find_first_of(":/"));
    return host == "127.0.0.1" || host == "localhost";
}

}  // namespace vz
