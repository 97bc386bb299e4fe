/*
 * Reads typed dates strictly, writes them back zero-padded, and gives today's date in the same
 * form. The parser takes digits and dashes from left to right and leaves the question whether the
 * day exists to is_kalenderdatum.
 */
#include "betalingen/datum.h"

#include <ctime>

#include <fmt/format.h>

#include "kern/kalender.h"

namespace vz {

namespace {

// One to `max` ASCII digits from position i, moving i past them.
std::optional<int> getal(std::string_view t, std::size_t& i, std::size_t min, std::size_t max) {
    // Stops at max digits without failing, so a year like "20245" breaks on the dash expected
    // after "2024".
    std::size_t begin = i;
    int v = 0;
    while (i < t.size() && i - begin < max && t[i] >= '0' && t[i] <= '9') v = v * 10 + (t[i++] - '0');
    if (i - begin < min) return std::nullopt;
    return v;
}

}  // namespace

std::optional<std::string> datum_lezen(std::string_view t) {
    std::size_t i = 0;
    auto jaar = getal(t, i, 4, 4);
    if (!jaar || i >= t.size() || t[i++] != '-') return std::nullopt;
    auto maand = getal(t, i, 1, 2);
    if (!maand || i >= t.size() || t[i++] != '-') return std::nullopt;
    auto dag = getal(t, i, 1, 2);
    // The text must end right after the day; a trailing time or space is refused.
    if (!dag || i != t.size()) return std::nullopt;
    if (*jaar < 1 || !is_kalenderdatum(*jaar, *maand, *dag)) return std::nullopt;
    return fmt::format("{:04}-{:02}-{:02}", *jaar, *maand, *dag);
}

bool iso_datum_geldig(std::string_view t) {
    // "2024-2-09" has nine characters and fails here, although datum_lezen would accept and pad
    // it.
    if (t.size() != 10) return false;
    auto d = datum_lezen(t);
    return d && *d == t;
}

std::string vandaag_lokaal() {
    std::time_t nu = std::time(nullptr);
    std::tm lokaal{};
    localtime_r(&nu, &lokaal);
    return fmt::format("{:04}-{:02}-{:02}", lokaal.tm_year + 1900, lokaal.tm_mon + 1, lokaal.tm_mday);
}

}  // namespace vz
