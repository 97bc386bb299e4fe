/*
 * Turns numbers, amounts, currency codes, colours, dates and database columns into text. Amounts
 * for people run through getal_tekst(), which the other amount functions build on, so rounding and
 * grouping are decided in one place. getal_kortst() is the separate path for exact values in
 * template fields and in columns read by kolom_als_tekst(). The functions keep no state between
 * calls.
 */
#include "document/formaat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>
#include <sqlite3.h>

#include "db/db.h"
#include "kern/cp1252.h"
#include "kern/utf8.h"

namespace vz {


namespace {

constexpr std::int64_t kMacht10[] = {1, 10, 100, 1000, 10000};

// "1234567" -> "1.234.567"
void groeperen(std::string_view geheel, std::string& uit) {
    // A dot goes before a digit when the number of digits left is a multiple of three: in
    // "1234567" before the 2 (6 left) and the 5 (3 left). "inf" and "NaN" are three characters
    // long and get none.
    for (size_t i = 0; i < geheel.size(); ++i) {
        if (i > 0 && (geheel.size() - i) % 3 == 0) uit += '.';
        uit += geheel[i];
    }
}

bool heeft_niet_nul(std::string_view s) {
    for (char c : s)
        if (c >= '1' && c <= '9') return true;
    return false;
}

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character, and the end
// of the text counts as a boundary too.
bool char_grens(std::string_view s, size_t i) {
    return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xc0) != 0x80;
}

// One channel of "#rrggbb": a hexadecimal number of at most two digits, "+" allowed in front.
int kanaal(std::string_view kleur, size_t begin) {
    // A channel that is cut short or unreadable counts as 0, so "#12" has only its red channel.
    if (begin + 2 > kleur.size() || !char_grens(kleur, begin) || !char_grens(kleur, begin + 2)) return 0;
    std::string_view t = kleur.substr(begin, 2);
    if (t[0] == '+') t.remove_prefix(1);
    if (t.empty()) return 0;
    int v = 0;
    for (char c : t) {
        int h;
        if (c >= '0' && c <= '9') h = c - '0';
        else if (c >= 'a' && c <= 'f') h = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') h = c - 'A' + 10;
        else return 0;
        v = v * 16 + h;
    }
    return v;
}

}  // namespace

std::string getal_tekst(double x, unsigned d) {
    double a = std::fabs(x);
    std::string geheel, decimalen;
    // Below 1e14 the product stays under 1e18 and fits in 64 bits. For 1.005 with d = 2, n is
    // 10050, k is 100, and (10050 + 50) / 100 gives 101: "1" and, padded, "01". NaN fails this
    // comparison and reaches its own branch.
    if (d <= 4 && a < 1e14) {
        double product = a * 10000.0;
        auto n = static_cast<std::int64_t>(std::round(product));
        if (d < 4) {
            std::int64_t k = kMacht10[4 - d];
            n = (n + k / 2) / k;
        }
        if (d == 0) {
            geheel = std::to_string(n);
        } else {
            std::int64_t p = kMacht10[d];
            geheel = std::to_string(n / p);
            decimalen = std::to_string(n % p);
            decimalen.insert(0, d - decimalen.size(), '0');
        }
    } else if (std::isinf(a)) {
        geheel = "inf";
    } else if (std::isnan(a)) {
        geheel = "NaN";
    } else {
        std::string t = fmt::format("{:.{}f}", a, d);
        size_t punt = t.find('.');
        geheel = t.substr(0, punt);
        if (punt != std::string::npos) decimalen = t.substr(punt + 1);
    }
    std::string uit;
    uit.reserve(geheel.size() * 4 / 3 + decimalen.size() + 3);
    // Looks at the rounded digits, not at x: -0.001 with two decimals gives "0,00" without a
    // minus.
    if (x < 0 && (heeft_niet_nul(geheel) || heeft_niet_nul(decimalen))) uit += '-';
    groeperen(geheel, uit);
    if (!decimalen.empty()) {
        uit += ',';
        uit += decimalen;
    }
    return uit;
}

std::string getal_zonder_nullen(double x) {
    std::string t = getal_tekst(x, 4);
    // With four decimals only "inf" and "NaN" lack a comma. For the rest the comma stops the
    // stripping, so "100,0000" becomes "100," and then "100", with the zeros of the whole part
    // kept.
    if (t.find(',') == std::string::npos) return t;
    while (!t.empty() && t.back() == '0') t.pop_back();
    while (!t.empty() && t.back() == ',') t.pop_back();
    return t;
}

std::string bedrag_met_valuta(double x, std::string_view symbool) {
    std::string uit(symbool);
    uit += "\u00a0";
    uit += getal_tekst(x, 2);
    return uit;
}

std::string bedrag_met_valutasymbool(double x, std::string_view symbool) {
    if (symbool.empty()) return getal_tekst(x, 2);
    return bedrag_met_valuta(x, symbool);
}

std::string valuta_symbool(std::string_view code) {
    std::string c = naar_hoofdletters(witruimte_bijknippen(code));
    if (c.empty() || c == "EUR") return "€";
    if (c == "USD") return "$";
    if (c == "GBP") return "£";
    return c;
}

std::string kleur_mengen(std::string_view kleur, double aandeel) {
    std::string uit = "#";
    for (size_t begin : {1u, 3u, 5u}) {
        int c = kanaal(kleur, begin);
        // Black with share 0.5 gives 255 - 127.5 = 127.5, rounded to 128, so "#808080". The limits
        // below come before the cast, because converting a double outside the int range is
        // undefined.
        double w = std::round(255.0 - (255.0 - c) * aandeel);
        if (!(w >= 0)) w = 0;  // NaN too
        if (w > 255) w = 255;
        uit += fmt::format("{:02x}", static_cast<int>(w));
    }
    return uit;
}

std::string datum_nl(std::string_view s) {
    if (s.size() < 10) return {};
    // With ten ASCII bytes in front, the cuts below cannot split a character.
    for (size_t i = 0; i < 10; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return {};
    if (s[4] != '-') return {};
    std::string uit;
    uit.reserve(10);
    uit.append(s.substr(8, 2)).append("-").append(s.substr(5, 2)).append("-").append(s.substr(0, 4));
    return uit;
}

// Appends to `uit` without clearing it. A field gets nothing for NaN and infinity.
void getal_kortst(double x, KortstVorm vorm, std::string& uit) {
    if (std::isnan(x) || std::isinf(x)) {
        if (vorm == KortstVorm::kolom) uit += std::isnan(x) ? "NaN" : (x < 0 ? "-inf" : "inf");
        return;
    }
    // A field prints every zero as 0.0; a column keeps the sign of minus zero.
    if (x == 0 && vorm == KortstVorm::veld) {
        uit += "0.0";
        return;
    }
    // The shortest round-trip digits in scientific form: [-]d[.ddd]e±XX.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    bool negatief = s[0] == '-';
    if (negatief) s.remove_prefix(1);
    size_t e_pos = s.find('e');
    std::string cijfers;
    for (char c : s.substr(0, e_pos))
        if (c != '.') cijfers += c;
    // The digits and the exponent now say it all: 1234.5 is "12345" with 3, so 4 digits stand
    // before the point; 0.05 is "5" with -2, so one zero follows "0.".
    int exp = std::atoi(std::string(s.substr(e_pos + 1)).c_str());
    if (negatief) uit += '-';
    if (vorm == KortstVorm::veld && (exp < -5 || exp > 15)) {
        uit += cijfers[0];
        if (cijfers.size() > 1) {
            uit += '.';
            uit.append(cijfers, 1);
        }
        uit += 'e';
        uit += exp < 0 ? '-' : '+';
        uit += std::to_string(std::abs(exp));
        return;
    }
    if (exp >= 0) {
        size_t heel = static_cast<size_t>(exp) + 1;
        if (cijfers.size() <= heel) {
            uit += cijfers;
            uit.append(heel - cijfers.size(), '0');
            if (vorm == KortstVorm::veld) uit += ".0";
        } else {
            uit.append(cijfers, 0, heel);
            uit += '.';
            uit.append(cijfers, heel);
        }
    } else {
        uit += "0.";
        uit.append(static_cast<size_t>(-exp - 1), '0');
        uit += cijfers;
    }
}

std::string kolom_als_tekst(const Stmt& rij, int i) {
    if (i < 0 || i >= rij.kolommen()) return {};
    switch (rij.soort(i)) {
        case Kolomsoort::geheel:
            return std::to_string(rij.geheel(i));
        case Kolomsoort::getal: {
            std::string uit;
            getal_kortst(rij.getal(i), KortstVorm::kolom, uit);
            return uit;
        }
        case Kolomsoort::tekst: {
            // Text that is not valid UTF-8 is read as Windows-1252, so the result can go into
            // JSON.
            std::string_view t = rij.tekst_zicht(i);
            if (geldige_utf8(t)) return std::string(t);
            return cp1252_naar_utf8(t);
        }
        default:
            return {};
    }
}

}  // namespace vz
