// The one list of opdracht names the program knows.
//
// Every opdracht that `call` can carry is one of these 303 exact names (compared byte for
// byte, case-sensitively); the web shop's and bulk mail's are names like any other. A module
// registers its arms under names from this list only; a test holds the registry against it.
#pragma once

#include <array>
#include <string_view>

namespace vz {

inline constexpr std::size_t OPDRACHT_AANTAL = 303;
extern const std::array<std::string_view, OPDRACHT_AANTAL> OPDRACHT_NAMEN;

// Whether a name is one of the exact names.
bool opdracht_bekend(std::string_view naam);

}  // namespace vz
