// The direct commands of the customers: opening or saving an attachment on this computer
// (`bijlage_open`, `bijlage_bewaar`). The look-ups (`kvk_actie`) run through the frame of
// the outside-service commands (app/buitendiensten.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "kern/uitkomst.h"
#include "platform/direct.h"

namespace vz {

void registreer_direct_klant(DirectRegister& r);

// Fetches the attachment along the routing (`bijlage_get`) and writes it as the checked
// `naam` in `map` (owner read and write only); `uniek` gives a free name beside existing files.
// Answers the path written.
Uitkomst<std::string> bijlage_naar_bestand(const std::shared_ptr<PlatformStaat>& staat, std::int64_t klant_id,
                                           const std::string& naam, const std::string& map, bool uniek);

}  // namespace vz
