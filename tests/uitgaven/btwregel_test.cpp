// The price search of a VAT line, as a table.
#include "uitgaven/btwregel.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace vz;

TEST(PrijsExclUitBtwregel, Gevallen) {
    struct G {
        double pct, excl, btw, prijs;
    };
    const G gevallen[] = {
        {21, 100, 21, 100},          // fits at once
        {21, 8.26, 1.74, 8.2604},    // the ninth price gives 8.26 and 10.00
        {21, 10, 5, 12.3967},        // the VAT does not fit the rate: worked back from 15.00
        {0, 12.34, 0, 12.34},
        {9, -100, -9, -100},         // a credit note
        {21, 6.83, 1.43, 6.83},
    };
    for (const auto& g : gevallen) {
        const double p = prijs_excl_uit_btwregel(BtwRegel{"S", g.pct, g.excl, g.btw});
        EXPECT_DOUBLE_EQ(p, g.prijs) << g.excl << " " << g.btw;
        EXPECT_DOUBLE_EQ(p * 10000, std::round(p * 10000)) << "four decimals";
    }
}
