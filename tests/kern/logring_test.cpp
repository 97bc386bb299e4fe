#include "kern/logring.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

using namespace vz;

namespace {
// The text part of a line: after "HH:MM:SS.mmm ".
std::string tekst_van(const std::string& regel) { return regel.substr(13); }
}  // namespace

TEST(Logring, KeepsTheLastFortyWithTimeStamps) {
    logring_legen();
    EXPECT_EQ(logregels_rapportdeel(), "");
    for (int i = 1; i <= 41; ++i) logregel_schrijven("call regel " + std::to_string(i));
    auto r = logregels();
    ASSERT_EQ(r.size(), 40u);
    EXPECT_EQ(tekst_van(r.front()), "call regel 2");
    EXPECT_EQ(tekst_van(r.back()), "call regel 41");
    std::regex vorm(R"(\d\d:\d\d:\d\d\.\d\d\d call regel \d+)");
    for (auto& regel : r) EXPECT_TRUE(std::regex_match(regel, vorm)) << regel;
    auto rapport = logregels_rapportdeel();
    EXPECT_TRUE(rapport.starts_with("\nlast log lines:\n"));
    EXPECT_EQ(std::count(rapport.begin(), rapport.end(), '\n'), 2 + 39);
}

TEST(Logring, LongTextsAreCutOnACharacterBoundary) {
    logring_legen();
    logregel_schrijven(std::string(200, 'a'));
    logregel_schrijven(std::string(201, 'b'));
    logregel_schrijven(std::string(199, 'c') + "é");  // é occupies bytes 200 and 201
    logregel_schrijven("");
    auto r = logregels();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(tekst_van(r[0]), std::string(200, 'a'));
    EXPECT_EQ(tekst_van(r[1]), std::string(200, 'b') + "…");
    EXPECT_EQ(tekst_van(r[2]), std::string(199, 'c') + "…");
    EXPECT_EQ(r[3].size(), 13u);  // the time and a space
}

TEST(Logring, WritersOnManyThreads) {
    logring_legen();
    std::vector<std::thread> draden;
    for (int t = 0; t < 8; ++t)
        draden.emplace_back([] {
            for (int i = 0; i < 200; ++i) logregel_schrijven("x");
        });
    for (auto& d : draden) d.join();
    EXPECT_EQ(logregels().size(), 40u);
}
