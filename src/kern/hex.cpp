/*
 * Turns each byte into two digits from a table, high half first: 0x3f gives 3, then f.
 */
#include "kern/hex.h"

namespace vz {

namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

std::string hex_kleine_letters(std::span<const std::uint8_t> bytes) {
    std::string uit;
    uit.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        uit += kHex[b >> 4];
        uit += kHex[b & 15];
    }
    return uit;
}

}  // namespace vz
