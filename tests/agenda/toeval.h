// Seeded random values for the calendar's property tests: mostly ordinary values, now and then
// odd ones. The seed goes into every failure message, so that a failing run can be repeated.
#pragma once

#include <cstdint>
#include <random>

namespace vz::test {

struct Toeval {
    unsigned zaad = std::random_device{}();
    std::mt19937_64 rng{zaad};

    std::int64_t geheel(std::int64_t van, std::int64_t tot) {
        return std::uniform_int_distribution<std::int64_t>(van, tot)(rng);
    }
    // Eight times in ten from the ordinary range, else from the odd one.
    std::int64_t soms(std::int64_t gewoon_van, std::int64_t gewoon_tot, std::int64_t vreemd_van, std::int64_t vreemd_tot) {
        return geheel(0, 9) < 8 ? geheel(gewoon_van, gewoon_tot) : geheel(vreemd_van, vreemd_tot);
    }
};

}  // namespace vz::test
