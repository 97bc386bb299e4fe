// Small helpers of the document tests: an editor line and statements over one handle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "kern/uitkomst.h"
#include "verkoopframe.h"

namespace vz::test {

// A line as the editor sends it.
inline Json regel(double aantal, double prijs, double pct = 21) {
    return Json{{"hoeveelheid", aantal}, {"prijs", prijs}, {"pct", pct}, {"omschrijving", "Werk"}};
}

// A statement with the handles filled in for {} (or {0}, {1}).
inline std::string q(std::string_view sql, std::int64_t h) { return fmt::format(fmt::runtime(sql), h); }
inline std::string q2(std::string_view sql, std::int64_t a, std::int64_t b) {
    return fmt::format(fmt::runtime(sql), a, b);
}

// The stored lines of a document sent back unchanged, as the editor does for untouched lines.
inline std::vector<Json> bewaarde_regels(VerkoopFrame& f, std::int64_t h) {
    const Json doc = f.vraag("factuur", {{"cardsHandle", h}});
    std::vector<Json> uit;
    for (const auto& r : doc["regels"]["rows"]) uit.push_back(Json{{"uniquePk", r[0]}});
    return uit;
}

}  // namespace vz::test
