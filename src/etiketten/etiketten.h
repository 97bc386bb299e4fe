// The built-in label formats of the labels module.
#pragma once

#include <optional>
#include <string_view>

#include "db/db.h"

namespace vz {

struct VastEtiketvel {
    std::string_view code, naam, merken, soort;
    double papier_breedte, papier_hoogte;
    int kolommen, rijen;
    double etiket_breedte, etiket_hoogte, marge_boven, marge_links, tussen_kolommen, tussen_rijen, hoek;
};

// The sixteen built-in formats, in display order.
extern const VastEtiketvel VASTE_ETIKETVELLEN[16];

// The display position (0..15) of a built-in format by its code.
std::optional<int> etiketvel_volgorde(std::optional<std::string_view> code);

// The code of the built-in format a kind of label uses when it has none of its own:
// "a4-3x7-63x38" for exactly "product", "a4-3x8-70x37" for every other kind.
std::string_view etiket_standaard_code(std::string_view soort);

}  // namespace vz
