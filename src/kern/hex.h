// Bytes as hexadecimal text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vz {

// Two lower-case hexadecimal digits a byte, no separator.
std::string hex_kleine_letters(std::span<const std::uint8_t> bytes);

}  // namespace vz
