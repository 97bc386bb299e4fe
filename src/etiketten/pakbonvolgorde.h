// The order of the lines on a packing slip or warehouse slip, as the user's setting asks.
// Texts compare in natural order (kern/sorteer.h); the sort is stable, so equal lines keep
// the document's order.
#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vz {

// The settings PrintSortOrderPakbon / PrintSortOrderMagazijnbon: 0 and anything above 6
// (or below 0) keep the document's order.
enum class PakbonVolgorde { volgorde = 0, omschrijving, code, bedrag, aantal, eenheid, locatie };
PakbonVolgorde pakbon_volgorde(std::int64_t instelling);
// "volgorde", "omschrijving", "code", "bedrag", "aantal", "eenheid", "locatie".
std::string_view pakbon_volgorde_naam(PakbonVolgorde v);

struct PakbonSleutel {
    std::string_view omschrijving;  // the plain text of the line's description
    std::string_view code;          // product code; empty: none
    double bedrag = 0;
    double aantal = 0;
    std::string_view eenheid;
    std::string_view locatie;       // product location; empty: none
};

// omschrijving, eenheid: natural; code: lines with a code first, codes natural; bedrag,
// aantal: plain order of reals; locatie: lines with a location first, locations natural,
// then code natural. volgorde: all equal.
std::weak_ordering pakbon_vergelijken(const PakbonSleutel& a, const PakbonSleutel& b, PakbonVolgorde v);

template <class T, class Sleutel>
void pakbon_sorteren(std::vector<T>& regels, PakbonVolgorde v, Sleutel sleutel) {
    if (v == PakbonVolgorde::volgorde) return;
    std::stable_sort(regels.begin(), regels.end(),
                     [&](const T& x, const T& y) { return pakbon_vergelijken(sleutel(x), sleutel(y), v) < 0; });
}

}  // namespace vz
