// The desktop commands of products: opening, saving and preparing a mail with a product
// image, and saving a product set as a workbook. They reach data only through the routing
// (platform/route.h) and name every image file with afbeelding_naam_met_soort, so a file
// written from an image always ends in its real type's extension.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/direct.h"

namespace vz {

// Fetches image `id` through the routing and writes it into `map` under its image name
// (with `uniek`, never over an existing file). Answers the path written.
Uitkomst<std::string> productafbeelding_naar_bestand(const std::shared_ptr<PlatformStaat>& staat, std::int64_t id,
                                                     const std::filesystem::path& map, bool uniek);


// productafbeelding_open, productafbeelding_bewaar, productafbeelding_eml, productset_excel.
void registreer_direct_producten(DirectRegister& r);

}  // namespace vz
