// The small rules for product images.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

// The image type by the first bytes: jpeg, png, gif, webp or bmp; none otherwise.
std::optional<std::string> mime_herkennen(std::string_view bytes);

// A safe stored file name for an image: the last path part, unsafe characters replaced,
// trimmed of blanks and dots, at most 200 characters; "afbeelding.<ext>" when nothing is left.
std::string afbeelding_bestandsnaam(std::string_view naam, std::string_view mime);

// The name an image is stored and written under: afbeelding_bestandsnaam, then, when the
// name does not end in an extension of the real type (".jpg"/".jpeg", ".png", ".gif",
// ".webp", ".bmp", any case), that extension appended, the name cut to keep 200 characters.
// So a file written from an image is always opened as that image, never as a script.
std::string afbeelding_naam_met_soort(std::string_view naam, std::string_view mime);

}  // namespace vz
