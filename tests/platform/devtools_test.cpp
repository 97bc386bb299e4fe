// The switches our browsers start with.
#include "platform/devtools.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace vz;

TEST(Devtools, UitgezetteFunctiesInEenSchakelaar) {
    // Chromium reads only the last --disable-features, so a caller's list must join ours.
    BrowserOpties o;
    o.profielmap = "/tmp/x";
    o.extra = {"--lang=nl", "--disable-features=LocalNetworkAccessChecks"};
    auto a = chromium_argumenten(o);
    auto n = std::count_if(a.begin(), a.end(), [](const std::string& s) { return s.starts_with("--disable-features="); });
    EXPECT_EQ(n, 1);
    auto it = std::find_if(a.begin(), a.end(), [](const std::string& s) { return s.starts_with("--disable-features="); });
    ASSERT_NE(it, a.end());
    EXPECT_NE(it->find(",LocalNetworkAccessChecks"), std::string::npos);
    EXPECT_NE(it->find("Translate"), std::string::npos);
    EXPECT_NE(std::find(a.begin(), a.end(), "--lang=nl"), a.end());
}
