#include "app/ui_bestanden.h"

namespace vz {

std::optional<UiBestand> ui_bestand(std::string_view pad) {
    for (const auto& b : ui_bestanden())
        if (b.pad == pad) return b;
    return std::nullopt;
}

}  // namespace vz
