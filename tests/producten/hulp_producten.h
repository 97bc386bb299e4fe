// What the product tests share: a product saved through the one save road.
#pragma once

#include <gtest/gtest.h>

#include "producten/producten.h"
#include "testdb.h"

namespace vz::test {

inline std::int64_t product(TestDb& t, const Json& invoer) {
    auto u = product_opslaan(t.db, invoer, "T");
    EXPECT_TRUE(u) << invoer << ": " << (u ? "" : u.error());
    return u ? (*u)["id"].get<std::int64_t>() : 0;
}

}  // namespace vz::test
