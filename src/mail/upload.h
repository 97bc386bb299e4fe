// The check of a file that arrives from the screen: its name and its base64 content.
//
// These are the least form the general documents need; the customer attachments use the
// same rules and can take both functions over as their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

struct Upload {
    std::string naam = {};
    std::vector<std::uint8_t> bytes = {};
};

// The last path component (after "/" or "\"), trimmed; refuses an empty name, "." and
// "..", more than 255 characters, and control characters, '"' and * : < > ? |.
Uitkomst<std::string> bestandsnaam_controleren(std::string_view naam);
// The checked name and the decoded bytes (at most 10,000,000), or a message.
Uitkomst<Upload> upload_controleren(std::string_view naam, std::string_view base64);

}  // namespace vz
