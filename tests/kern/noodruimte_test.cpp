// The room for unwinding from a failed allocation: its blocks come in order and aligned, the
// normal course reaches only its first part, a block of another allocator is left alone, and
// the room starts again once its last block is back.
#include "kern/noodruimte.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace vz;

TEST(Noodruimte, BlokkenInVolgordeTotHetDeelDatErMagEnTerugInHetGeheel) {
    ASSERT_EQ(noodruimte_omvang(), NOODRUIMTE) << "the room is reserved as the program starts";
    ASSERT_EQ(noodruimte_in_gebruik(), 0u);

    void* a = noodruimte_nemen(100, 16, false);
    void* b = noodruimte_nemen(1000, 4096, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_LT(a, b);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 4096, 0u);
    std::memset(a, 1, 100);
    std::memset(b, 2, 1000);

    // The normal course gets no more than its part; while unwinding, all of it may be taken.
    EXPECT_EQ(noodruimte_nemen(NORMAAL_DEEL, 16, false), nullptr);
    void* groot = noodruimte_nemen(NORMAAL_DEEL, 16, true);
    ASSERT_NE(groot, nullptr);
    EXPECT_EQ(noodruimte_nemen(NOODRUIMTE, 16, true), nullptr) << "what does not fit fails";

    // A block of the C library is not the room's.
    void* los = std::malloc(32);
    EXPECT_FALSE(noodruimte_teruggeven(los));
    std::free(los);

    std::size_t grootte = 0;
    EXPECT_TRUE(noodruimte_teruggeven(a, &grootte));
    EXPECT_EQ(grootte, 100u);
    EXPECT_TRUE(noodruimte_teruggeven(groot));
    EXPECT_GT(noodruimte_in_gebruik(), NORMAAL_DEEL) << "the room goes back whole, with its last block";
    EXPECT_TRUE(noodruimte_teruggeven(b, &grootte));
    EXPECT_EQ(grootte, 1000u);
    EXPECT_EQ(noodruimte_in_gebruik(), 0u);
    // And hands out from its beginning again.
    void* weer = noodruimte_nemen(100, 16, false);
    EXPECT_EQ(weer, a);
    EXPECT_TRUE(noodruimte_teruggeven(weer));
}
