// The one list of opdracht names the program knows.
//
// Every opdracht that `call` can carry is one of these 268 exact names (compared byte for
// byte, case-sensitively) or begins with one of the prefixes of the web-shop and bulk-mail
// sub-dispatchers. No exact name begins with a prefix. A module registers its arms under
// names from this list only; a test holds the registry against it.
#pragma once

#include <array>
#include <string_view>

namespace vz {

inline constexpr std::size_t OPDRACHT_AANTAL = 268;
extern const std::array<std::string_view, OPDRACHT_AANTAL> OPDRACHT_NAMEN;

// The prefix rules, tried after the exact names: "woo_" for the web shop; "bulkmail_" and
// "emailafmeld" (unsubscribes) for bulk mail.
inline constexpr std::string_view WOO_VOORVOEGSEL = "woo_";
inline constexpr std::array<std::string_view, 2> BULKMAIL_VOORVOEGSELS{"bulkmail_", "emailafmeld"};
inline constexpr std::array<std::string_view, 3> OPDRACHT_VOORVOEGSELS{"woo_", "bulkmail_", "emailafmeld"};

// Whether a name is one of the exact names.
bool opdracht_bekend(std::string_view naam);

}  // namespace vz
