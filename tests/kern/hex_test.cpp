/*
 * Checks that bytes become lowercase hex with leading zeros kept, and that empty input gives empty
 * text.
 */
#include "kern/hex.h"

#include <gtest/gtest.h>

using namespace vz;

TEST(Hex, LowerCaseTwoDigitsAByte) {
    const std::uint8_t b[] = {0x0A, 0xFF, 0x00, 0x9c};
    EXPECT_EQ(hex_kleine_letters(b), "0aff009c");
    EXPECT_EQ(hex_kleine_letters(std::span<const std::uint8_t>()), "");
}
