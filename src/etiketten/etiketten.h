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

}  // namespace vz
