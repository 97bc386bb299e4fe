// The case mappings and letter classes of the text services, held against Python's
// Unicode database (Debian's python3) over every code point.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "gereedschap.h"
#include "kern/utf8.h"

using namespace vz;

namespace {

// Runs map/orakel.py on map/ons.txt, removes the folder and gives what the script printed;
// the script ends with "fouten <n>".
std::string orakel_draaien(const std::filesystem::path& map) {
    std::string cmd = "/usr/bin/python3 '" + (map / "orakel.py").string() + "' '" + (map / "ons.txt").string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    std::string uitvoer;
    if (!p) return "popen failed";
    char buf[512];
    while (fgets(buf, sizeof buf, p)) uitvoer += buf;
    const int rc = pclose(p);
    std::filesystem::remove_all(map);
    return rc == 0 ? uitvoer : "python failed: " + std::to_string(rc);
}

}  // namespace

TEST(UnicodeOrakel, CaseMappingsOfEveryCodePointMatchPython) {
    VZ_PROGRAMMA_VEREIST("/usr/bin/python3");
    auto map = std::filesystem::temp_directory_path() / ("vz_unicode_" + std::to_string(::getpid()));
    std::filesystem::create_directories(map);
    {
        std::ofstream uit(map / "ons.txt", std::ios::binary);
        std::string regel;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            if (c == '\n' || c == '\r' || c == '\t' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E ||
                c == 0x85 || c == 0x2028 || c == 0x2029)
                continue;  // line separators for Python's splitlines
            regel.clear();
            utf8_toevoegen(regel, c);
            std::string klein = naar_kleine_letters(regel), groot = naar_hoofdletters(regel);
            uit << std::hex << static_cast<unsigned>(c) << '\t' << klein << '\t' << groot << '\n';
        }
    }
    std::ofstream(map / "orakel.py") << R"(
import sys
fout = 0
with open(sys.argv[1], encoding='utf-8') as f:
    for regel in f.read().split('\n'):
        if not regel: continue
        cp, klein, groot = regel.split('\t')
        c = chr(int(cp, 16))
        if c.lower() != klein or c.upper() != groot:
            fout += 1
            if fout < 10: print(cp, repr(klein), repr(c.lower()), repr(groot), repr(c.upper()))
print('fouten', fout)
)";
    const std::string uitvoer = orakel_draaien(map);
    EXPECT_NE(uitvoer.find("fouten 0\n"), std::string::npos) << uitvoer;
}

// The digit categories, and the letter categories that Alphabetic contains.
TEST(UnicodeOrakel, LetterAndDigitClassesOfEveryCodePointMatchPython) {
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
    const std::string uitvoer = orakel_draaien(map);
    EXPECT_NE(uitvoer.find("fouten 0\n"), std::string::npos) << uitvoer;
}
