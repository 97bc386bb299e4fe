// The owning bytes of the crypto helpers and the byte view of the dump reader live in one
// namespace; a file that needs both must compile, and one converts into the other.
#include <gtest/gtest.h>

#include <type_traits>

#include "kern/crypto.h"
#include "overname/dump.h"

using namespace vz;

static_assert(!std::is_same_v<Bytes, Bytereeks>);

TEST(Bytesoorten, OwnedBytesAreReadThroughTheView) {
    const Bytes eigen{'-', '-', ' ', 'M', 'y', 'S', 'Q', 'L'};
    const Bytereeks zicht = eigen;
    EXPECT_EQ(zicht.data(), eigen.data());
    EXPECT_EQ(zicht.size(), eigen.size());
    EXPECT_TRUE(is_mysql_dump(eigen));
    EXPECT_FALSE(is_mysql_dump(Bytereeks{}));
}
