// Sort orders of lists that people read.
//
// The comparison rules every module shares; a module's own list orders (the series output
// in document/reeksvolgorde.h, packing-slip lines in etiketten/pakbonvolgorde.h) are built
// from them. Sorts built on them are stable: elements that compare equal keep the order in
// which the list was built.
//
//   natural order   both texts lower-cased (full Unicode mapping), runs of ASCII digits
//                   compared by numeric value (any length, leading zeros ignored), other
//                   characters by code point: "Factuur 9" < "Factuur 10", "A2" == "a2",
//                   "x007" == "x7".
//   byte order      UTF-8 bytes compared one by one; a proper prefix first.
//   reals, plain    by value; a not-a-number is equal to everything.
#pragma once

#include <compare>
#include <string_view>

namespace vz {

std::weak_ordering natuurlijk_vergelijken(std::string_view a, std::string_view b);

struct NatuurlijkKleiner {
    bool operator()(std::string_view a, std::string_view b) const { return natuurlijk_vergelijken(a, b) < 0; }
};

std::strong_ordering byte_vergelijken(std::string_view a, std::string_view b);
std::weak_ordering reeel_gewoon_vergelijken(double a, double b);

}  // namespace vz
