// Label formats and label settings: the two tables of the labels module.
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

// Creates both tables (index, triggers) where missing and adds the built-in formats and the
// default settings rows without touching rows that are there.
Uitkomst<void> etiketvellen_aanmaken(Db& db);

// Runs etiketvellen_aanmaken unless both tables exist.
Uitkomst<void> etiket_tabellen_zeker(Db& db);

// The display position (0..15) of a built-in format by its code.
std::optional<int> etiketvel_volgorde(std::optional<std::string_view> code);

}  // namespace vz
