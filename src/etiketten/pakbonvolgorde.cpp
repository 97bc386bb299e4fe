/*
 * Turns the numeric sort setting into an order and compares two lines by the key that order names.
 * `pakbon_sorteren` in the header calls the comparison for each pair it weighs.
 */
#include "etiketten/pakbonvolgorde.h"

#include "kern/sorteer.h"

namespace vz {

PakbonVolgorde pakbon_volgorde(std::int64_t instelling) {
    // The check must come before the cast, because the value later serves as an index into the
    // seven names.
    if (instelling < 1 || instelling > 6) return PakbonVolgorde::volgorde;
    return static_cast<PakbonVolgorde>(instelling);
}

std::string_view pakbon_volgorde_naam(PakbonVolgorde v) {
    // Same order as the enum, which is the index.
    static constexpr std::string_view namen[] = {"volgorde", "omschrijving", "code", "bedrag",
                                                 "aantal",   "eenheid",      "locatie"};
    return namen[static_cast<int>(v)];
}

std::weak_ordering pakbon_vergelijken(const PakbonSleutel& a, const PakbonSleutel& b, PakbonVolgorde v) {
    // Present values before missing ones; two present values by `cmp`.
    auto aanwezig_eerst = [](std::string_view x, std::string_view y) -> std::weak_ordering {
        // Exactly one is empty here: "A2" sorts before "", whichever side it is on.
        if (x.empty() != y.empty()) return x.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
        if (x.empty()) return std::weak_ordering::equivalent;
        return natuurlijk_vergelijken(x, y);
    };
    switch (v) {
        case PakbonVolgorde::omschrijving: return natuurlijk_vergelijken(a.omschrijving, b.omschrijving);
        case PakbonVolgorde::code: return aanwezig_eerst(a.code, b.code);
        case PakbonVolgorde::bedrag: return reeel_gewoon_vergelijken(a.bedrag, b.bedrag);
        case PakbonVolgorde::aantal: return reeel_gewoon_vergelijken(a.aantal, b.aantal);
        case PakbonVolgorde::eenheid: return natuurlijk_vergelijken(a.eenheid, b.eenheid);
        case PakbonVolgorde::locatie:
            // Lines at the same location, or both without one, fall through to the code; here an
            // empty code gets no special place.
            if (auto c = aanwezig_eerst(a.locatie, b.locatie); c != 0) return c;
            return natuurlijk_vergelijken(a.code, b.code);
        case PakbonVolgorde::volgorde:
        default: return std::weak_ordering::equivalent;
    }
}

}  // namespace vz
