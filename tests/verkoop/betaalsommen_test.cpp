// The paid sums found by handle through the table of their places, against the binary search
// over the same sums, for handles that lie close together, far apart, at the ends of the
// 64-bit range, and that do not rise.
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "verkoop/betaalsommen.h"

using namespace vz;

TEST(Betaalsomtabel, VindtWatDeBinaireZoektochtVindt) {
    constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min(), MAX = std::numeric_limits<std::int64_t>::max();
    const std::vector<std::vector<std::int64_t>> gevallen = {
        {},
        {7},
        {1, 2, 3, 5, 8, 13},        // close together: a table
        {1, 1000, 1'000'000},       // far apart: the binary search
        {-5, -3, 0, 4},             // below zero
        {MIN, MIN + 1, MIN + 3},    // at the lower end
        {MAX - 2, MAX},             // at the upper end
        {MIN, MAX},                 // the whole range
        {3, 2, 9},                  // not rising: the binary search, as it is given them
    };
    for (const auto& handles : gevallen) {
        std::vector<Betaalsom> sommen;
        for (const std::int64_t h : handles) sommen.push_back(Betaalsom{h, {}, true});
        const Betaalsomtabel tabel(sommen);
        std::vector<std::int64_t> gezocht = {MIN, MIN + 2, -4, -1, 0, 6, 9, 10, 999, 1000, 1001, MAX - 1, MAX};
        for (const std::int64_t h : handles) gezocht.insert(gezocht.end(), {h, h == MIN ? h : h - 1, h == MAX ? h : h + 1});
        for (const std::int64_t h : gezocht) EXPECT_EQ(tabel.van(h), betaalsom_van(sommen, h)) << h;
    }
}
