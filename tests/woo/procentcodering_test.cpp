/*
 * Pins the coding of query values: colon and tilde pass unchanged, while a space, / ? = & and both
 * bytes of é become %XX.
 */
#include "woo/procentcodering.h"

#include <gtest/gtest.h>

using namespace vz;

TEST(WooProcentcodering, QueryValues) {
    EXPECT_EQ(procent_coderen_woo("a b~é"), "a%20b~%C3%A9");
    EXPECT_EQ(procent_coderen_woo("a:b"), "a:b");
    EXPECT_EQ(procent_coderen_woo("a/b?c=d&e"), "a%2Fb%3Fc%3Dd%26e");
    EXPECT_EQ(url_teken_coderen(' '), "%20");
    EXPECT_EQ(url_teken_coderen(0xC3), "%C3");
    EXPECT_EQ(url_teken_coderen('~'), "~");
}
