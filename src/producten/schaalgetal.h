// Division of scaled integers with the two roundings the price arithmetic uses. Prices are
// scaled by powers of ten into signed 128-bit integers, so that every step is exact and only
// these divisions round, each in its stated way.
#pragma once

namespace vz {

using i128 = __int128;

// n / d (d > 0), an exact half to the even quotient; the remainder is taken non-negative,
// so negative values round the same way.
inline i128 deel_half_even(i128 n, i128 d) {
    i128 q = n / d, r = n % d;
    if (r < 0) r += d, q -= 1;
    if (2 * r > d || (2 * r == d && q % 2 != 0)) q += 1;
    return q;
}

// n / d (d > 0), an exact half away from zero.
inline i128 deel_half_weg(i128 n, i128 d) {
    i128 a = n < 0 ? -n : n;
    i128 q = (2 * a + d) / (2 * d);
    return n < 0 ? -q : q;
}

}  // namespace vz
