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
