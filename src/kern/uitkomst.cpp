/*
 * Maps failure kinds to wire names and back through one table indexed by the enumerator's value.
 */
#include "kern/uitkomst.h"

#include <array>
#include <utility>

namespace vz {

namespace {

// In the order of the enumeration.
constexpr std::array<std::string_view, 9> NAMEN{"ongeldig", "niet_gevonden", "conflict", "geweigerd", "niet_aangemeld",
                                                "opslag", "buitendienst", "fout", "herstart"};

}  // namespace

// at() throws std::out_of_range for a value past the table instead of reading beyond it.
std::string_view foutsoort_naam(Foutsoort s) { return NAMEN.at(static_cast<std::size_t>(s)); }

std::optional<Foutsoort> foutsoort_uit_naam(std::string_view naam) {
    for (std::size_t i = 0; i < NAMEN.size(); ++i)
        if (NAMEN[i] == naam) return static_cast<Foutsoort>(i);
    return std::nullopt;
}

}  // namespace vz
