// The layout of a company that has none of its own. The company module gives a new
// company a layout row with this colour; the document module, which owns the layouts, falls
// back on it. Both stand above kern, so it lives here.
#pragma once

#include <string_view>

namespace vz {

inline constexpr std::string_view STANDAARD_KLEUR = "#1f5ea8";

}  // namespace vz
