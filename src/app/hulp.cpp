/*
 * Builds help page addresses, checks help topics, compares program versions and decides which
 * payment links may be opened. The functions keep no state and do no network work: callers fetch
 * the version data and open the browser themselves. Version answers rest on one strict parser, so
 * text it rejects counts as no version at all.
 */
#include "app/hulp.h"

#include <cstdlib>

namespace vz {

namespace {

// Unicode white space (the White_Space property), decoded from UTF-8.
bool is_witruimte(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

// An empty topic passes, which lets callers hand over optional values as empty text. The limited
// character set means a topic can go into an address without escaping.
bool hulponderwerp_geldig(std::string_view s) {
    if (s.size() > 60) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

std::string hulp_basis(std::string_view onderwerp) {
    // A non-empty override replaces the site and its "zev-help-" prefix, so it must bring its own
    // trailing separator.
    if (auto b = omgevingswaarde_of("VELDORIX_HULP_BASIS", ""); !b.empty()) return b + std::string(onderwerp) + "/";
    return std::string(HULP_SITE) + "zev-help-" + std::string(onderwerp) + "/";
}

std::string hulp_overzicht() { return std::string(HULP_SITE) + "zev-help/"; }

std::optional<Versie> versie_lezen(std::string_view s) {
    auto spatie = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && spatie(s.front())) s.remove_prefix(1);
    while (!s.empty() && spatie(s.back())) s.remove_suffix(1);
    while (!s.empty() && (s.front() == 'V' || s.front() == 'v')) s.remove_prefix(1);
    Versie v;
    size_t deel = 0, begin = 0;
    for (;;) {
        size_t punt = s.find('.', begin);
        std::string_view stuk = s.substr(begin, punt == std::string_view::npos ? std::string_view::npos : punt - begin);
        // Checked before the store below, so a fourth part never writes past the array. A trailing
        // dot, as in "2025.1.", leaves an empty last part and is refused.
        if (deel >= 3 || stuk.empty()) return std::nullopt;
        std::uint64_t w = 0;
        for (char c : stuk) {
            if (c < '0' || c > '9') return std::nullopt;
            // Keeps w * 10 + 9 within 64 bits, so a long digit run is refused instead of wrapping
            // to a small number.
            if (w > (UINT64_MAX - 9) / 10) return std::nullopt;
            w = w * 10 + static_cast<std::uint64_t>(c - '0');
        }
        v.delen[deel++] = w;
        if (punt == std::string_view::npos) break;
        begin = punt + 1;
    }
    // "v2025.3.1" gives parts 2025, 3, 1 and the text "V2025.3.1".
    if (deel != 3 || v.delen[0] < 2000) return std::nullopt;
    v.tekst = "V" + std::string(s);
    return v;
}

// A null or malformed `dienst` is no error: `online` is then empty and `nieuwer` false.
Json versie_antwoord(const Json& dienst, std::string_view eigen, bool website) {
    auto lees = [&](const char* sleutel) -> std::optional<Versie> {
        if (!dienst.is_object()) return std::nullopt;
        auto w = dienst.find(sleutel);
        if (w == dienst.end() || !w->is_string()) return std::nullopt;
        return versie_lezen(w->get<std::string>());
    };
    std::optional<Versie> nieuwste = lees("nieuwste_versie");
    if (website) {
        auto web = lees("website_versie");
        // Strictly greater, so on a tie the first value stays.
        if (web && (!nieuwste || web->delen > nieuwste->delen)) nieuwste = web;
    }
    auto eigen_v = versie_lezen(eigen);
    bool nieuwer = nieuwste && eigen_v && nieuwste->delen > eigen_v->delen;
    return Json{{"eigen", std::string(eigen)},
                {"online", nieuwste ? nieuwste->tekst : std::string()},
                {"nieuwer", nieuwer},
                {"download", DOWNLOAD_PAGINA}};
}

bool mollie_link_toegestaan(std::string_view url) {
    // The closing slash ends the host name, so a longer host with the same beginning does not
    // match.
    static constexpr std::string_view voorvoegsels[] = {
        "https://payment-links.mollie.com/",
        "https://www.mollie.com/",
        "https://my.mollie.com/",
    };
    size_t kortste = SIZE_MAX;
    for (auto v : voorvoegsels) kortste = std::min(kortste, v.size());
    if (url.size() < kortste) return false;
    bool raak = false;
    for (auto v : voorvoegsels) {
        if (v.size() <= url.size() && url.substr(0, v.size()) == v) {
            raak = true;
            break;
        }
    }
    if (!raak) return false;
    // Decode UTF-8; a blank or a quote anywhere refuses the address.
    size_t i = 0;
    while (i < url.size()) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            n = 3;
        } else {
            cp = c & 0x07;
            n = 4;
        }
        // The bounds check stops at a cut-off sequence. Bytes C2 A0 give (2 << 6) | 0x20 = 0xA0, a
        // no-break space, which is refused.
        for (size_t k = 1; k < n && i + k < url.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(url[i + k]) & 0x3F);
        if (cp == U'"' || is_witruimte(cp)) return false;
        i += n;
    }
    return true;
}

}  // namespace vz
