/*
 * Rounds in whole-number arithmetic on decimal digits, so the binary error of a double never
 * decides a half. Both public functions first deal with zero, not-a-number and infinity, then
 * split the magnitude into digits and a power of ten with kortste_vorm and let afgerond cut or
 * extend those digits to the wanted unit. The sign stays out of this and is put back at the end,
 * which makes rounding symmetric around zero. No state is shared beyond a constant table.
 */
#include "betalingen/geld.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vz {

namespace {

// Entry i is 10^i. The last, 10^19, is the largest power of ten that fits 64 unsigned bits.
constexpr std::uint64_t MACHT10[20] = {1ULL,
                                       10ULL,
                                       100ULL,
                                       1000ULL,
                                       10000ULL,
                                       100000ULL,
                                       1000000ULL,
                                       10000000ULL,
                                       100000000ULL,
                                       1000000000ULL,
                                       10000000000ULL,
                                       100000000000ULL,
                                       1000000000000ULL,
                                       10000000000000ULL,
                                       100000000000000ULL,
                                       1000000000000000ULL,
                                       10000000000000000ULL,
                                       100000000000000000ULL,
                                       1000000000000000000ULL,
                                       10000000000000000000ULL};

// |x| (finite, not 0) as its shortest decimal form: at most 17 significant digits and the
// power of ten of the last one, so that |x| = cijfers * 10^macht.
struct Decimaal {
    std::uint64_t cijfers = 0;
    int macht = 0;
};

// Reads the digits and exponent back from to_chars, which without a precision writes the shortest
// form that reads back as the same double. 12.345 becomes "1.2345e+01": cijfers 12345, n 5,
// exponent 1, so macht is 1 - 4 = -3.
Decimaal kortste_vorm(double x) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    Decimaal d;
    int n = 0;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') d.cijfers = d.cijfers * 10 + static_cast<unsigned>(*p - '0'), ++n;
    int exponent = 0;
    // from_chars accepts a minus but no plus sign, so a '+' after the 'e' has to be skipped.
    if (p < r.ptr) std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
    d.macht = exponent - (n - 1);
    return d;
}

// The rounded magnitude in units of 10^-decimalen; `te_groot` when it passes 2^63 - 1.
std::uint64_t afgerond(const Decimaal& d, int decimalen, bool& te_groot) {
    int schaal = d.macht + decimalen;
    te_groot = false;
    if (schaal >= 0) {
        std::uint64_t v = d.cijfers;
        for (int i = 0; i < schaal; ++i) {
            // Tested before multiplying, so v never passes the signed maximum and cannot wrap. As
            // the digits are not zero, a huge exponent also ends the loop here after a few steps.
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 10) {
                te_groot = true;
                return 0;
            }
            v *= 10;
        }
        return v;
    }
    int k = -schaal;
    if (k > 18) return 0;  // even the first dropped digit lies below the 17 significant ones
    std::uint64_t heel = d.cijfers / MACHT10[k];
    // k is at least 1 here, so the index k - 1 is valid. The first dropped digit alone settles
    // half-up: 12345 with k = 1 gives heel 1234 and digit 5, so 1235.
    unsigned eerste_weg = static_cast<unsigned>((d.cijfers / MACHT10[k - 1]) % 10);
    return heel + (eerste_weg >= 5 ? 1 : 0);  // half and above away from zero
}

}  // namespace

std::int64_t decimaal_eenheden(double bedrag, int decimalen) {
    decimalen = std::clamp(decimalen, 0, 8);
    constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
    constexpr auto MIN = std::numeric_limits<std::int64_t>::min();
    if (std::isnan(bedrag) || bedrag == 0) return 0;
    if (std::isinf(bedrag)) return bedrag > 0 ? MAX : MIN;
    bool te_groot = false;
    std::uint64_t v = afgerond(kortste_vorm(bedrag), decimalen, te_groot);
    if (te_groot || v > static_cast<std::uint64_t>(MAX)) return bedrag > 0 ? MAX : MIN;
    return bedrag > 0 ? static_cast<std::int64_t>(v) : -static_cast<std::int64_t>(v);
}

double decimaal_afronden(double bedrag, int decimalen) {
    decimalen = std::clamp(decimalen, 0, 8);
    if (std::isnan(bedrag)) return 0;
    // Infinity is passed through here, whereas decimaal_eenheden turns it into an end of the
    // integer range.
    if (std::isinf(bedrag) || bedrag == 0) return bedrag;
    Decimaal d = kortste_vorm(bedrag);
    // Returning the input itself avoids a needless division, and it also means afgerond below only
    // takes its dividing branch, so te_groot stays false.
    if (d.macht + decimalen >= 0) return bedrag;  // no more decimals than asked: nothing to round
    bool te_groot = false;
    double v = static_cast<double>(afgerond(d, decimalen, te_groot)) / static_cast<double>(MACHT10[decimalen]);
    return bedrag > 0 ? v : -v;
}

}  // namespace vz
