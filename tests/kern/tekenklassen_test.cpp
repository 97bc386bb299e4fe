// The letter and digit classes, by example and against Python's Unicode database over every
// code point (the digit categories, and the letter categories that Alphabetic contains).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "gereedschap.h"
#include "kern/utf8.h"

using namespace vz;

TEST(Tekenklassen, Voorbeelden) {
    struct G {
        char32_t c;
        bool alfa, num;
    };
    const G gevallen[] = {
        {U'a', true, false},      {U'Z', true, false},     {U'7', false, true},     {U'-', false, false},
        {U'\u00e9', true, false}, {U'\u0663', false, true}, {U'\u00bd', false, true}, {U'\u216b', true, true},
        {U'\u0345', true, false}, {U'\u20ac', false, false}, {U' ', false, false},    {U'\u4e00', true, false},
    };
    for (const auto& g : gevallen) {
        EXPECT_EQ(is_alfabetisch(g.c), g.alfa) << std::hex << static_cast<unsigned>(g.c);
        EXPECT_EQ(is_numeriek(g.c), g.num) << std::hex << static_cast<unsigned>(g.c);
    }
    EXPECT_EQ(alleen_alfanumeriek("F 2024-001/é½€"), "F2024001é½");
}

TEST(Tekenklassen, TegenPython) {
    VZ_PROGRAMMA_VEREIST("/usr/bin/python3");
    auto map = std::filesystem::temp_directory_path() / ("vz_tekenklassen_" + std::to_string(::getpid()));
    std::filesystem::create_directories(map);
    {
        std::ofstream uit(map / "ons.txt");
        for (char32_t c = 0; c <= 0x10FFFF; ++c)
            uit << std::hex << static_cast<unsigned>(c) << ' ' << is_alfabetisch(c) << is_numeriek(c) << '\n';
    }
    std::ofstream(map / "orakel.py") << R"(
import sys, unicodedata
fout = 0
for regel in open(sys.argv[1]):
    cp, v = regel.split()
    cat = unicodedata.category(chr(int(cp, 16)))
    num = cat in ('Nd', 'Nl', 'No')
    # Alphabetic holds every letter and Nl, plus marks and symbols of Other_Alphabetic.
    letter = cat in ('Lu', 'Ll', 'Lt', 'Lm', 'Lo', 'Nl')
    if (v[1] == '1') != num or (letter and v[0] != '1') or (v[0] == '1' and cat[0] not in 'LNMS'):
        fout += 1
        if fout < 10: print(cp, v, cat)
print('fouten', fout)
)";
    std::string cmd = "/usr/bin/python3 '" + (map / "orakel.py").string() + "' '" + (map / "ons.txt").string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string uitvoer;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) uitvoer += buf;
    int rc = pclose(p);
    std::filesystem::remove_all(map);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(uitvoer.find("fouten 0\n"), std::string::npos) << uitvoer;
}
