#include "app/ui_bestanden.h"

#include <string>

#include "kern/uitkomst.h"

namespace vz {

std::optional<UiBestand> ui_bestand(std::string_view pad) {
    // The list of the front end's files, so the shell loads every screen script there is.
    if (pad == "ui-bestanden.json") {
        static const std::string lijst = [] {
            Json j = Json::array();
            for (const auto& b : ui_bestanden()) j.push_back(std::string(b.pad));
            return j.dump();
        }();
        return UiBestand{"ui-bestanden.json", "application/json",
                         {reinterpret_cast<const unsigned char*>(lijst.data()), lijst.size()}};
    }
    for (const auto& b : ui_bestanden())
        if (b.pad == pad) return b;
    return std::nullopt;
}

}  // namespace vz
