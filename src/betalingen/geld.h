// Rounding money amounts as the decimal numbers people typed.
//
// An amount reaches the back end as a binary double (a JSON number, a typed text read into a
// number). 1.005 is stored as 1.00499999999999989..., so "times 100, round half away from
// zero" on the double gives 1.00 where the user, the bank statement and the invoice all say
// 1.005 and mean 1.01. The functions here round the amount's shortest decimal form instead:
// the fewest significant digits that read back as the very same double, which is what the
// JSON text or the typed text said (1.005, 12.345, 0.285). Half away from zero: 1.005 gives
// 1.01, -1.005 gives -1.01, 12.345 gives 12.35.
//
// Every rounding of a payment, of the bank store's duplicate key and of the later bank and
// payment-link code goes through here, so that one amount rounds alike everywhere. The
// totals engine of the sales documents (verkoop/berekening.h) keeps its own roundings.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>

namespace vz {

// The amount rounded to `decimalen` decimals (0..8; another count is taken as the nearer end),
// as a whole number of those units: 12.345 with 2 gives 1235. Not-a-number gives 0; values
// beyond the signed 64-bit range give its nearest end.
std::int64_t decimaal_eenheden(double bedrag, int decimalen);

// The same rounding as a double: the nearest double to the rounded decimal (12.345 with 2
// gives 12.35). Not-a-number gives 0.
double decimaal_afronden(double bedrag, int decimalen);

// The amount in whole cents (decimaal_eenheden with 2).
inline std::int64_t centen(double bedrag) { return decimaal_eenheden(bedrag, 2); }

}  // namespace vz
