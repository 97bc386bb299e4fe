/*
 * Sorts a local line type through a key function and checks the orders behind the numbers 2, 6 and
 * 7: by code, by location, and unchanged.
 */
#include "etiketten/pakbonvolgorde.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vz;

TEST(Volgorden, PackingSlipLines) {
    struct Regel {
        std::string code, locatie;
        double bedrag;
    };
    auto sl = [](const Regel& r) { return PakbonSleutel{"", r.code, r.bedrag, 0, "", r.locatie}; };
    auto codes = [](const std::vector<Regel>& v) {
        std::vector<std::string> c;
        // A line without a code shows as its location behind a dash, so the two such lines stay
        // apart as - and -Z.
        for (auto& r : v) c.push_back(r.code.empty() ? "-" + r.locatie : r.code);
        return c;
    };
    std::vector<Regel> regels = {{"", "", 1}, {"A10", "B", 2}, {"A9", "", 3}, {"", "Z", 4}, {"C1", "B", 5}};
    auto v = regels;
    pakbon_sorteren(v, pakbon_volgorde(2), sl);
    EXPECT_EQ(codes(v), (std::vector<std::string>{"A9", "A10", "C1", "-", "-Z"}));
    v = regels;
    pakbon_sorteren(v, pakbon_volgorde(6), sl);
    // Lines with the same location, or with none, keep the document's order.
    EXPECT_EQ(codes(v), (std::vector<std::string>{"A10", "C1", "-Z", "-", "A9"}));
    v = regels;
    pakbon_sorteren(v, pakbon_volgorde(7), sl);
    EXPECT_EQ(codes(v), codes(regels));
    EXPECT_EQ(pakbon_volgorde(0), PakbonVolgorde::volgorde);
    EXPECT_EQ(pakbon_volgorde_naam(pakbon_volgorde(6)), "locatie");
}
