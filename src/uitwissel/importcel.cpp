/*
 * Reads spreadsheet cells, held as JSON values, as plain text, numbers, yes/no values and ISO
 * dates. Each reader first looks at the JSON type, so a real number or boolean bypasses the text
 * parsing, and input it cannot read comes back as an empty optional instead of a guess. Text
 * numbers pass through two stages: separators are first reduced to a single decimal point, then a
 * strict grammar accepts or refuses the result. Yes/no words are matched on a folded form that
 * ignores case, accents and punctuation. The functions are independent of one another's calls and
 * share no changing state.
 */
#include "uitwissel/importcel.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "kern/kalender.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "uitwissel/tekens.h"
#include "uitwissel/xlsxlees.h"

namespace vz {

namespace {

constexpr char32_t VINKJE = U'\u2713';

bool is_cijfer(char c) { return c >= '0' && c <= '9'; }

// A lower-case character below U+0100 in the comparison form.
void vouw_latijn(std::string& uit, char32_t c) {
    // Capitals are dropped here like spaces and punctuation, so the caller must lower-case first.
    if (c < 0x80) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '%') uit += static_cast<char>(c);
        return;
    }
    char basis = 0;
    if (c == 0xDF) basis = 's';
    else if (c >= 0xE0 && c <= 0xE5) basis = 'a';
    else if (c == 0xE7) basis = 'c';
    else if (c >= 0xE8 && c <= 0xEB) basis = 'e';
    else if (c >= 0xEC && c <= 0xEF) basis = 'i';
    else if (c == 0xF1) basis = 'n';
    else if (c >= 0xF2 && c <= 0xF6) basis = 'o';
    else if (c >= 0xF9 && c <= 0xFC) basis = 'u';
    // A character without a base letter, such as ø or a currency sign, adds nothing to the result.
    if (basis) uit += basis;
}

// Sign, digits with an optional decimal point, an optional exponent; the whole text.
std::optional<double> decimaal_lezen(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t begin_getal = i;
    std::size_t cijfers = 0;
    while (i < s.size() && is_cijfer(s[i])) ++i, ++cijfers;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_cijfer(s[i])) ++i, ++cijfers;
    }
    // Digits on either side of the point count together, so "5." and ".5" pass while "." and "-"
    // do not. This also keeps out "inf" and "nan", which from_chars would accept.
    if (cijfers == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const std::size_t e = i;
        while (i < s.size() && is_cijfer(s[i])) ++i;
        if (i == e) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    double x = 0;
    // from_chars takes no "+"; the sign is applied afterwards.
    const auto [p, ec] = std::from_chars(s.data() + begin_getal, s.data() + s.size(), x);
    // A value beyond the range of a double, such as "1e999", is refused here although its form is
    // correct.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(x)) return std::nullopt;
    return s.starts_with('-') ? -x : x;
}

// For example, "€ 1.234,50" loses the sign and the space, the comma is found to be the last
// separator, and "1234.50" is parsed.
std::optional<double> tekst_als_getal(std::string_view tekst) {
    // White space, currency signs, "%" and "'" go wherever they stand; the typographic minus
    // becomes a hyphen-minus on the way.
    std::string s;
    s.reserve(tekst.size());
    for (std::size_t i = 0; i < tekst.size();) {
        const std::size_t p = i;
        const char32_t c = utf8_volgende(tekst, i);
        // The percent sign is only removed, not applied: "21%" gives 21, not 0.21.
        if (is_witruimte(c) || c == U'€' || c == U'$' || c == U'£' || c == U'%' || c == U'\'') continue;
        if (c == U'\u2212') s += '-';
        else s.append(tekst.substr(p, i - p));
    }
    std::string_view v = s;
    if (v.empty()) return std::nullopt;
    bool negatief = false;
    // Bookkeeping brackets mean a negative amount: "(12,50)" gives -12.5. They must enclose
    // everything left after the stripping, so "(EUR 5)" is read but "EUR (5)" is refused.
    if (v.size() >= 2 && v.front() == '(' && v.back() == ')') {
        v = v.substr(1, v.size() - 2);
        negatief = true;
    }
    while (v.starts_with("EUR")) v.remove_prefix(3);
    while (v.ends_with("EUR")) v.remove_suffix(3);

    const std::size_t komma = v.rfind(','), punt = v.rfind('.');
    std::string getal;
    getal.reserve(v.size());
    // With both separators present, the one furthest right is the decimal sign and the other
    // groups thousands: "1.234,50" and "1,234.50" both give 1234.5.
    if (komma != std::string_view::npos && punt != std::string_view::npos) {
        const char decimaal = komma > punt ? ',' : '.';
        for (char c : v)
            if (c == decimaal) getal += '.';
            else if (c != ',' && c != '.') getal += c;
    } else if (komma != std::string_view::npos) {
        // A lone comma is a decimal sign, so "1,234" gives 1.234; repeated commas group thousands,
        // so "1,234,567" gives 1234567.
        const bool een = v.find(',') == komma;
        for (char c : v)
            if (c != ',') getal += c;
            else if (een) getal += '.';
    } else if (punt != std::string_view::npos && v.find('.') != punt) {
        for (char c : v)
            if (c != '.') getal += c;
    } else {
        // Either no separator or a single point, which stays decimal: "1.234" gives 1.234.
        getal = v;
    }
    auto x = decimaal_lezen(getal);
    if (x && negatief) *x = -*x;
    return x;
}

}  // namespace

std::string cel_tekst(const Json& cel) {
    switch (cel.type()) {
        case Json::value_t::null: return {};
        case Json::value_t::boolean: return cel.get<bool>() ? "1" : "0";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return cel.dump();
        case Json::value_t::number_float: {
            const double x = cel.get<double>();
            // Whole floats print without a fraction, 42.0 as "42". The limit keeps the cast well
            // inside the 64-bit range; NaN and infinity fail this test and go to dump.
            if (std::trunc(x) == x && std::fabs(x) < 1e15) return fmt::format("{}", static_cast<std::int64_t>(x));
            return cel.dump();
        }
        case Json::value_t::string: {
            const std::string_view t = witruimte_bijknippen(cel.get_ref<const std::string&>());
            return is_utf8(t) ? std::string(t) : utf8_herstellen(t);
        }
        // The replace handler keeps dump from throwing on invalid UTF-8 inside an array or object.
        default: return cel.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

// The result is never negative, since a minus is refused. The length limit is the only guard
// against overflow, so pass at most 18; a leading "+" does not count towards it, leading zeros do.
std::optional<std::int64_t> plus_getal_lezen(std::string_view s, std::size_t max_cijfers) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty() || s.size() > max_cijfers) return std::nullopt;
    std::int64_t n = 0;
    for (char c : s) {
        if (!is_cijfer(c)) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The reference points into the object or to the shared empty string, so the object must outlive
// it.
const std::string& lid_tekst(const Json& o, std::string_view sleutel) {
    static const std::string leeg;
    if (!o.is_object()) return leeg;
    auto it = o.find(sleutel);
    return it != o.end() && it->is_string() ? it->get_ref<const std::string&>() : leeg;
}

// The result is a view into the argument's storage; without a line break it is the whole text,
// less a final carriage return.
std::string_view eerste_regel(std::string_view s) {
    s = s.substr(0, s.find('\n'));
    if (s.ends_with('\r')) s.remove_suffix(1);
    return s;
}

bool gelijk_zonder_ascii_hoofdletters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Zero and false count as filled in; text of white space alone counts as empty.
bool cel_leeg(const Json& cel) {
    if (cel.is_null()) return true;
    if (cel.is_string()) return witruimte_bijknippen(cel.get_ref<const std::string&>()).empty();
    return false;
}

// Different spellings meet in one form: "E-mail" and "email" both give "email", and "BTW %" gives
// "btw%". Text without any Latin letter, digit or percent sign gives an empty string.
std::string vergelijkvorm(std::string_view tekst) {
    std::string uit;
    uit.reserve(tekst.size());
    for (std::size_t i = 0; i < tekst.size();) {
        const auto b = static_cast<unsigned char>(tekst[i]);
        if (b < 0x80) {
            vouw_latijn(uit, b >= 'A' && b <= 'Z' ? b + 32 : b);
            ++i;
            continue;
        }
        const std::size_t p = i;
        char32_t c = utf8_volgende(tekst, i);
        if (c < 0x100) {
            // Latin-1 capitals (À to Þ, not ×) lower-case to the letter 32 places on.
            if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c += 0x20;
            vouw_latijn(uit, c);
            continue;
        }
        // Beyond Latin-1 only a few characters lower-case into it (the Kelvin sign, the
        // Angstrom sign, the dotted capital I); the full mapping decides.
        const std::string klein = naar_kleine_letters(tekst.substr(p, i - p));
        for (std::size_t j = 0; j < klein.size();) vouw_latijn(uit, utf8_volgende(klein, j));
    }
    return uit;
}

std::optional<bool> ja_nee_lezen(const Json& cel) {
    if (cel.is_boolean()) return cel.get<bool>();
    if (cel.is_number()) return cel.get<double>() != 0;
    if (!cel.is_string()) return std::nullopt;
    const std::string& t = cel.get_ref<const std::string&>();
    const std::string v = vergelijkvorm(t);
    for (std::string_view ja : {"1", "j", "x", "y", "ja", "on", "yes", "aan", "true", "waar", "wahr"})
        if (v == ja) return true;
    for (std::string_view nee : {"0", "n", "no", "nee", "uit", "off", "nein", "false", "onwaar", "falsch"})
        if (v == nee) return false;
    // The folded form has already lost the check mark, so it is sought in the original text, where
    // it must stand alone.
    std::string_view kern = witruimte_bijknippen(t);
    std::size_t i = 0;
    if (!kern.empty() && utf8_volgende(kern, i) == VINKJE && i == kern.size()) return true;
    return std::nullopt;
}

std::optional<double> import_getal_lezen(const Json& cel) {
    if (cel.is_number()) return cel.get<double>();
    if (!cel.is_string()) return std::nullopt;
    return tekst_als_getal(cel.get_ref<const std::string&>());
}

std::optional<std::string> import_datum_lezen(const Json& cel) {
    if (cel.is_number()) {
        auto d = excel_datum(cel.get<double>());
        if (!d) return std::nullopt;
        // Ten characters is the length of YYYY-MM-DD, the form the text branch returns too.
        return tekens_afkappen(*d, 10);
    }
    if (!cel.is_string()) return std::nullopt;
    const std::string_view t = witruimte_bijknippen(cel.get_ref<const std::string&>());
    std::vector<std::string_view> delen;
    std::size_t begin = 0;
    // The loop runs one step past the last character so that the final part is also stored.
    for (std::size_t i = 0; i <= t.size(); ++i) {
        if (i < t.size() && t[i] != '-' && t[i] != '/' && t[i] != '.') continue;
        delen.push_back(t.substr(begin, i - begin));
        begin = i + 1;
        if (delen.size() > 3) return std::nullopt;
    }
    if (delen.size() != 3) return std::nullopt;
    // Four characters in front mean year-month-day; anything else is read as day-month-year, so
    // "3/4/2024" gives 2024-04-03.
    const bool jaar_eerst = delen[0].size() == 4;
    const std::string_view jaardeel = jaar_eerst ? delen[0] : delen[2];
    // Nine digits at most: a longer part is never part of a date.
    auto jaar = plus_getal_lezen(jaardeel, 9), maand = plus_getal_lezen(delen[1], 9),
         dag = plus_getal_lezen(jaar_eerst ? delen[2] : delen[0], 9);
    if (!jaar || !maand || !dag) return std::nullopt;
    // Two-digit years fall between 1950 and 2049: "49" becomes 2049 and "50" becomes 1950.
    if (!jaar_eerst && jaardeel.size() == 2) *jaar += *jaar < 50 ? 2000 : 1900;
    // The stored form has a four-digit year.
    if (*jaar > 9999 || !is_kalenderdatum(*jaar, *maand, *dag)) return std::nullopt;
    return fmt::format("{:04}-{:02}-{:02}", *jaar, *maand, *dag);
}

}  // namespace vz
