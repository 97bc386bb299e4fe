/*
 * Both conversions count in years that begin in March and in eras of 400 years (146097 days), so
 * the leap day comes last and needs no case of its own.
 */
#include "kern/kalender.h"

namespace vz {

std::int64_t dagen_sinds_1970(std::int64_t j, unsigned m, unsigned d) {
    j -= m <= 2;
    // Division truncates toward zero; the shift by 399 makes it round down for negative years,
    // keeping yoe within 0..399.
    const std::int64_t era = (j >= 0 ? j : j - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(j - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

KalenderDatum datum_van_dagen(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days: the era's last day, 146096, gives 145999 / 365 =
    // 399, where plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool is_schrikkeljaar(std::int64_t j) { return (j % 4 == 0 && j % 100 != 0) || j % 400 == 0; }

bool is_kalenderdatum(std::int64_t j, std::int64_t m, std::int64_t d) {
    static const int lengte[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    return d <= lengte[m - 1] + (m == 2 && is_schrikkeljaar(j) ? 1 : 0);
}

}  // namespace vz
