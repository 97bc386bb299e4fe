// Reading a side file's JSON strictly: nlohmann keeps the last of two equal keys without a
// word, and a file whose meaning depends on which of two values wins is damaged, not valid.
#pragma once

#include <string_view>

#include "kern/uitkomst.h"  // Json

namespace vz {

// The parsed text, or a discarded value (`is_discarded()`) when it is no JSON or an object in
// it, at any depth, gives a key twice.
Json json_strikt_lezen(std::string_view tekst);

}  // namespace vz
