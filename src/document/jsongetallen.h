// Whole numbers out of a JSON list, as the screens send lists of document and order IDs.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

// A JSON integer that fits a signed 64-bit number; a fraction, a text, a larger number or
// anything else is none.
std::optional<std::int64_t> json_heel_getal(const Json& v);

// The elements of a list that are such integers, in order, duplicates kept; the others are
// skipped. None when the value is not a list.
std::optional<std::vector<std::int64_t>> json_getallen(const Json& v);

}  // namespace vz
