// The front-end files (ui/), compiled into the program at build time.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/venster.h"

namespace vz {

const std::vector<UiBestand>& ui_bestanden();
// One file by its name ("index.html"), none when there is no such file.
std::optional<UiBestand> ui_bestand(std::string_view pad);

}  // namespace vz
