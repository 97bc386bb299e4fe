/*
 * Turns parsed JSON values into signed 64-bit integers; the list reader passes each element
 * through the single-value reader, so both accept exactly the same numbers.
 */
#include "document/jsongetallen.h"

#include <limits>

namespace vz {

std::optional<std::int64_t> json_heel_getal(const Json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    // Compared while still unsigned: 9223372036854775808 would turn negative in the cast, so it
    // gives none.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    return std::nullopt;
}

std::optional<std::vector<std::int64_t>> json_getallen(const Json& v) {
    if (!v.is_array()) return std::nullopt;
    std::vector<std::int64_t> uit;
    uit.reserve(v.size());
    for (const auto& e : v)
        if (auto g = json_heel_getal(e)) uit.push_back(*g);
    return uit;
}

}  // namespace vz
