// Code 128: the values, the modules against zint's own encoder, the SVG's sizes on a label,
// and the image read back by a barcode scanner program.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "etiketten/code128.h"
#include "etiket_hulp.h"
#include "gereedschap.h"

using namespace vz;

namespace {

// Modules as zint --dump writes them: hexadecimal digits of four modules (the last one filled up
// with space modules), two digits to a group, groups separated by a space.
std::string als_dump(std::string modulen) {
    while (modulen.size() % 4) modulen += '0';
    std::string uit;
    for (std::size_t i = 0; i < modulen.size(); i += 4) {
        if (i && i % 8 == 0) uit += ' ';
        uit += "0123456789ABCDEF"[std::stoi(modulen.substr(i, 4), nullptr, 2)];
    }
    return uit;
}

const std::string VEERTIG = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-./+";

}  // namespace

TEST(Code128, Waarden) {
    EXPECT_EQ(code128_waarden("ABC"), (std::vector<int>{104, 33, 34, 35, 1, 106}));
    EXPECT_EQ(code128_waarden(" "), (std::vector<int>{104, 0, 1, 106}));  // (104 + 0) mod 103
    EXPECT_EQ(code128_waarden("~")->at(1), 94);
    ASSERT_EQ(VEERTIG.size(), 40u);
    EXPECT_EQ(code128_waarden(VEERTIG)->size(), 43u);
    for (const std::string& nee : {VEERTIG + "X", std::string(), std::string("\xC3\xA9"), std::string("A\tB"),
                                   std::string("A\nB"), std::string("\x7F")})
        EXPECT_FALSE(code128_waarden(nee)) << nee;
    // Every pattern is 11 modules (the stop 13), starts with a bar and ends with a space.
    for (int v = 0; v <= 106; ++v) {
        const std::string m = code128_modulen({v});
        EXPECT_EQ(m.size(), v == 106 ? 13u : 11u) << v;
        EXPECT_EQ(m.front(), '1') << v;
        EXPECT_EQ(m.back(), v == 106 ? '1' : '0') << v;
    }
    EXPECT_EQ(code128_modulen(*code128_waarden("ABC")).size() + 20, 88u);
}

// zint's code set B encoder as the oracle for the bars (its dump has no quiet zones).
TEST(Code128, GelijkAanZint) {
    VZ_PROGRAMMA_VEREIST("zint");
    for (const std::string& t : {std::string("ABC"), std::string(" "), std::string("~"), VEERTIG,
                                 std::string("1234567890"), std::string("ABC-123 x")}) {
        std::string zint = test::uitvoer("zint -b 60 --dump -d " + test::shell(t));
        while (!zint.empty() && (zint.back() == '\n' || zint.back() == ' ')) zint.pop_back();
        EXPECT_EQ(als_dump(code128_modulen(*code128_waarden(t))), zint) << t;
    }
}

TEST(Code128, MatenOpEenEtiket) {
    // 63.5 x 38.1 mm with inner margin 3: 57.5 x 32.1 inside; 10 characters are 165 modules.
    auto bc = code128_etiket("ABCDEFGHIJ", 57.5, 32.1);
    ASSERT_TRUE(bc);
    EXPECT_NEAR(bc->hoogte, 9.63, 1e-9);
    EXPECT_NE(bc->svg.find("viewBox=\"0 0 165 1\""), std::string::npos) << bc->svg;
    EXPECT_NE(bc->svg.find("style=\"width:57.5mm;height:9.63mm\""), std::string::npos) << bc->svg;
    EXPECT_EQ(bc->svg.find("<svg class=\"bc\" xmlns=\"http://www.w3.org/2000/svg\" viewBox"), 0u) << bc->svg;
    EXPECT_NE(bc->svg.find("<path d=\"M10 0h2v1h-2zM13 0h1v1h-1z"), std::string::npos) << bc->svg;  // start B: 211214
    // Narrow modules are capped at 0.5 mm; a tall label at 12 mm of bars.
    auto breed = code128_etiket("A", 200, 60);
    ASSERT_TRUE(breed);
    EXPECT_NE(breed->svg.find("width:33mm;height:12mm"), std::string::npos) << breed->svg;  // 66 modules
    // 38 x 21 mm with inner margin 3: 32 x 15 inside.
    EXPECT_FALSE(code128_etiket("ABCDEFGHIJKLMNOPQRST", 32, 15));
    EXPECT_TRUE(code128_etiket("ABCDE", 32, 15));
    EXPECT_FALSE(code128_etiket("A", 100, 13.9));
    EXPECT_TRUE(code128_etiket("A", 100, 14));
    EXPECT_FALSE(code128_etiket("\xC3\x84", 100, 30));
}

// The SVG as a browser would draw it (3 px a module), read by zbar.
TEST(Code128, ScannerLeestHet) {
    VZ_PROGRAMMA_VEREIST("rsvg-convert");
    VZ_PROGRAMMA_VEREIST("zbarimg");
    const auto map = std::filesystem::temp_directory_path() / ("vz-code128-" + std::to_string(::getpid()));
    std::filesystem::create_directories(map);
    for (const std::string& t : {std::string("ABC"), std::string("ABC-123"), std::string("1234567890"), VEERTIG,
                                 std::string("a b~")}) {
        auto bc = code128_etiket(t, 500, 40);
        ASSERT_TRUE(bc) << t;
        const std::smatch m = [&] {
            std::smatch x;
            std::regex_search(bc->svg, x, std::regex("viewBox=\"0 0 (\\d+) 1\""));
            return x;
        }();
        const int modulen = std::stoi(m[1]);
        std::string svg = std::regex_replace(bc->svg, std::regex("style=\"[^\"]*\""),
                                             "width=\"" + std::to_string(3 * modulen) + "\" height=\"60\"");
        const auto pad = map / "bc.svg";
        std::ofstream(pad) << svg;
        const std::string png = (map / "bc.png").string();
        ASSERT_EQ(std::system(("rsvg-convert -b white -o " + test::shell(png) + " " + test::shell(pad.string())).c_str()), 0);
        EXPECT_EQ(test::uitvoer("zbarimg --quiet --raw " + test::shell(png) + " 2>/dev/null"), t + "\n");
    }
    std::filesystem::remove_all(map);
}
