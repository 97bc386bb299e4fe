#include "agenda/dagnummer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "kern/utf8.h"

namespace vz {

namespace {

std::int64_t verzadigd(double x) {
    if (std::isnan(x)) return 0;
    // 2^63 is exact as a double; everything from there on is out of range.
    if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (x < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

std::int64_t deel_omlaag(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// A number field of a date text: an optional sign, then ASCII digits only.
std::optional<std::int64_t> veld(std::u32string_view v) {
    std::size_t i = 0;
    bool min = false;
    if (!v.empty() && (v[0] == U'+' || v[0] == U'-')) {
        min = v[0] == U'-';
        i = 1;
    }
    if (i == v.size()) return std::nullopt;
    std::int64_t n = 0;
    for (; i < v.size(); ++i) {
        if (v[i] < U'0' || v[i] > U'9') return std::nullopt;
        n = n * 10 + (v[i] - U'0');
    }
    return min ? -n : n;
}

}  // namespace

std::int64_t dag_van(double x) {
    const double y = x + 1e-8;
    // Within 2^62 the conversion is exact for the whole part and floor is one step down for a
    // negative fraction; that is the common case and avoids the library call.
    if (y > -4611686018427387904.0 && y < 4611686018427387904.0) {
        const auto i = static_cast<std::int64_t>(y);
        return static_cast<double>(i) > y ? i - 1 : i;
    }
    return verzadigd(std::floor(y));
}

int weekdag(std::int64_t dag) {
    // (d - 25565) mod 7 without overflowing at the ends of the range.
    std::int64_t r = (dag % 7 - 25565 % 7) % 7;
    return static_cast<int>(r < 0 ? r + 7 : r);
}

std::int64_t ole_dagnummer(std::int64_t jaar, std::int64_t maand, std::int64_t dag) {
    jaar += deel_omlaag(maand - 1, 12);
    const auto m = static_cast<unsigned>(maand - 1 - 12 * deel_omlaag(maand - 1, 12) + 1);
    return dagen_sinds_1970(jaar, m, 1) + DAGNUMMER_1970 + (dag - 1);
}

std::optional<double> ole_datum_lezen(std::string_view tekst) {
    std::u32string t;
    const std::string_view kern = witruimte_bijknippen(tekst);
    for (std::size_t i = 0; i < kern.size();) t.push_back(utf8_volgende(kern, i));
    const std::u32string_view v = t;
    if (v.size() < 10 || v[4] != U'-') return std::nullopt;
    auto jaar = veld(v.substr(0, 4));
    auto maand = veld(v.substr(5, 2));
    auto dag = veld(v.substr(8, 2));
    if (!jaar || !maand || !dag || *maand < 1 || *maand > 12 || *dag < 1 || *dag > 31) return std::nullopt;
    const auto d = static_cast<double>(ole_dagnummer(*jaar, *maand, *dag));
    if (v.size() < 16) return d;
    auto uur = veld(v.substr(11, 2));
    auto minuut = veld(v.substr(14, 2));
    if (!uur || !minuut || *uur < 0 || *uur > 23 || *minuut < 0 || *minuut > 59) return std::nullopt;
    return d + static_cast<double>(*uur * 60 + *minuut) / 1440.0;
}

KalenderDatum ole_datum(std::int64_t dag) {
    constexpr std::int64_t grens = std::int64_t{1} << 53;
    return datum_van_dagen(std::clamp(dag, -grens, grens) - DAGNUMMER_1970);
}

namespace {

void twee_cijfers(char* p, unsigned n) {
    p[0] = static_cast<char>('0' + n / 10);
    p[1] = static_cast<char>('0' + n % 10);
}

// YYYY-MM-DD written digit by digit: a month view writes two of these for every one of its
// thousands of items, and the formatting library's parsing of its pattern costs more than
// the date itself. Years outside 0..9999 keep the library's form (a sign, more digits).
std::string datum_tekst(const KalenderDatum& k, std::size_t ruimte) {
    std::string t;
    if (k.jaar < 0 || k.jaar > 9999) {
        t = fmt::format("{:04}-{:02}-{:02}", k.jaar, k.maand, k.dag);
    } else {
        t.reserve(ruimte);
        t.resize(10);
        const auto j = static_cast<unsigned>(k.jaar);
        twee_cijfers(t.data(), j / 100);
        twee_cijfers(t.data() + 2, j % 100);
        t[4] = '-';
        twee_cijfers(t.data() + 5, k.maand);
        t[7] = '-';
        twee_cijfers(t.data() + 8, k.dag);
    }
    return t;
}

}  // namespace

std::string ole_datum_tekst(std::int64_t dag) { return datum_tekst(ole_datum(dag), 10); }

std::string ole_tijd_tekst(double x) {
    // Minutes since day 0, halves away from zero; the day is taken downward so that a moment
    // before day 0 still gets a time of day between 00:00 and 23:59.
    const std::int64_t m = verzadigd(std::round(x * 1440.0));
    const std::int64_t dag = deel_omlaag(m, 1440);
    const std::int64_t rest = m - dag * 1440;
    std::string t = datum_tekst(ole_datum(dag), 16);
    const std::size_t n = t.size();
    t.resize(n + 6);
    t[n] = 'T';
    twee_cijfers(t.data() + n + 1, static_cast<unsigned>(rest / 60));
    t[n + 3] = ':';
    twee_cijfers(t.data() + n + 4, static_cast<unsigned>(rest % 60));
    return t;
}

}  // namespace vz
