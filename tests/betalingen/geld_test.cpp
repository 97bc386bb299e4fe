// Money rounds as the decimal the user typed, half away from zero.
#include "betalingen/geld.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "betalingen/datum.h"

using namespace vz;

// Checks both forms of the rounding: decimaal_eenheden gives a whole number of the smallest unit,
// decimaal_afronden the same value as a double.
TEST(Geld, RondtDeDecimaleVormAf) {
    struct G {
        double in;
        int decimalen;
        std::int64_t eenheden;
        double afgerond;
    };
    // A double holds 1.005 as slightly less, so multiplying by 100 and rounding would give 100;
    // the decimal form gives 101. With four decimals 100.00005 is 1000000.5 units and becomes
    // 1000001. Negative halves move away from zero too: -2.5 becomes -3.
    const G gevallen[] = {
        {1.005, 2, 101, 1.01},          {1.015, 2, 102, 1.02},      {0.285, 2, 29, 0.29},
        {-1.005, 2, -101, -1.01},       {12.345, 2, 1235, 12.35},   {2.005, 2, 201, 2.01},
        {12.344, 2, 1234, 12.34},       {99.996, 2, 10000, 100.0},  {0.004, 2, 0, 0.0},
        {100.004, 4, 1000040, 100.004}, {100.00005, 4, 1000001, 100.0001}, {0.1 + 0.2, 2, 30, 0.3},
        {1e-20, 2, 0, 0.0},             {0.005, 2, 1, 0.01},        {-0.0049, 2, 0, -0.0},
        {123456789.125, 2, 12345678913, 123456789.13},               {5, 0, 5, 5.0},
        {2.5, 0, 3, 3.0},               {-2.5, 0, -3, -3.0},        {1e15, 2, 100000000000000000, 1e15},
    };
    for (const auto& g : gevallen) {
        EXPECT_EQ(decimaal_eenheden(g.in, g.decimalen), g.eenheden) << g.in;
        // An exact comparison: the result must be the very double that the literal gives. Only the
        // sign of zero goes unnoticed, as -0.0 equals 0.0.
        EXPECT_EQ(decimaal_afronden(g.in, g.decimalen), g.afgerond) << g.in;
    }
    EXPECT_EQ(centen(12.345), 1235);
}

TEST(Geld, RandenVanHetBereik) {
    constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
    constexpr auto MIN = std::numeric_limits<std::int64_t>::min();
    // Not a number counts as zero, and what does not fit in 64 bits stops at the nearest limit.
    EXPECT_EQ(centen(std::nan("")), 0);
    EXPECT_EQ(centen(INFINITY), MAX);
    EXPECT_EQ(centen(-INFINITY), MIN);
    EXPECT_EQ(centen(1e300), MAX);
    EXPECT_EQ(centen(-1e300), MIN);
    // In cents this is 9.3e18, just above the largest value of about 9.22e18.
    EXPECT_EQ(centen(9.3e16), MAX);
    EXPECT_EQ(decimaal_afronden(std::nan(""), 2), 0.0);
    // The rounded double is not held to the 64-bit range: centen stops at its maximum for this
    // same value.
    EXPECT_EQ(decimaal_afronden(1e300, 2), 1e300);  // nothing behind the point to round
}

TEST(Datum, LezenEnGeldig) {
    struct G {
        const char* in;
        const char* gelezen;  // nullptr: refused
        bool iso;
    };
    // The two functions differ on one row: datum_lezen accepts 2024-2-9 and fills in the zeros,
    // while iso_datum_geldig wants them written. Leap years follow the century rule, so 29
    // February exists in 2000 but not in 1900.
    const G gevallen[] = {
        {"2024-02-29", "2024-02-29", true}, {"2023-02-29", nullptr, false}, {"2024-02-30", nullptr, false},
        {"2024-2-9", "2024-02-09", false},  {"31-12-2024", nullptr, false}, {"2024-13-01", nullptr, false},
        {"0000-01-01", nullptr, false},     {" 2024-01-01", nullptr, false}, {"2024-01-01 ", nullptr, false},
        {"2024-01-001", nullptr, false},    {"", nullptr, false},           {"9999-12-31", "9999-12-31", true},
        {"2024/01/01", nullptr, false},     {"1900-02-29", nullptr, false}, {"2000-02-29", "2000-02-29", true},
    };
    for (const auto& g : gevallen) {
        auto d = datum_lezen(g.in);
        if (g.gelezen) {
            // Comparing with a filled optional makes a refused date fail its row without reading
            // an empty value.
            EXPECT_EQ(d, std::optional<std::string>(g.gelezen)) << g.in;
        }
        else EXPECT_FALSE(d) << g.in;
        EXPECT_EQ(iso_datum_geldig(g.in), g.iso) << g.in;
    }
    EXPECT_TRUE(iso_datum_geldig(vandaag_lokaal()));
}
