// The type of an image from its first bytes, for pictures stored in the database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vz {

struct AfbeeldingSoort {
    std::string mime;     // "image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp", "image/svg+xml"
    std::size_t offset;   // where the recognised signature starts
};
// PNG, JPEG and GIF signatures anywhere inside the first 64 bytes, WebP and BMP at the
// start, SVG by "<svg" (any letter case) in the first 512 bytes. Nothing for anything else.
std::optional<AfbeeldingSoort> afbeelding_soort(std::span<const std::uint8_t> bytes);

}  // namespace vz
