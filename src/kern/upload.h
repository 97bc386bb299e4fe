// The checks every file from the front end passes: a name and standard Base64 text.
//
// `bestandsnaam_controleren` keeps only the last path component and refuses names that could
// reach outside a folder ("", ".", "..") or carry characters a file name may not hold;
// `upload_controleren` adds the decoding and the limit of 10,000,000 bytes. Customer
// attachments, general documents, expenses and the shell's temporary files all use these two,
// so a name from outside is checked in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

struct Upload {
    std::string naam = {};
    std::vector<std::uint8_t> inhoud = {};
};

inline constexpr std::size_t UPLOAD_MAXIMUM = 10'000'000;

// The last path component (after "/" or "\"), trimmed; refuses an empty name, "." and "..",
// more than 255 characters, and control characters, '"' and * : < > ? |.
Uitkomst<std::string> bestandsnaam_controleren(std::string_view naam);
// The checked name and the decoded bytes (at most UPLOAD_MAXIMUM), or a message. A text too
// long for the limit is refused before it is decoded.
Uitkomst<Upload> upload_controleren(std::string_view naam, std::string_view base64);

}  // namespace vz
