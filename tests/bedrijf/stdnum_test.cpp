// The validators against Debian's python3-stdnum where their rules coincide: generated IBANs
// of NL, DE and BE, Dutch, Belgian and German VAT numbers, each valid and one digit off.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bedrijf/validators.h"
#include "gereedschap.h"

using namespace vz;

namespace {

// Leading zeros are kept, so the result is text of exactly n digits. The generator comes by
// reference: an extra call shifts every number drawn after it.
std::string cijfers(std::mt19937& r, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + r() % 10);
    return s;
}

// The rest is taken with "00" in the place of the check digits; 98 minus it gives 2 to 98, padded
// to two. For NL and ABNA0417164300 the rest is 7, so the check is 91.
std::string iban_met_controle(const std::string& land, const std::string& bban) {
    int rest = *mod97_rest(bban + land + "00");
    int c = 98 - rest;
    return land + (c < 10 ? "0" : "") + std::to_string(c) + bban;
}

// Skips the two country letters and adds 1 to 9 modulo ten, so the digit always changes: a 7 with
// draw 4 becomes (7 + 1 + 4) % 10 = 2. The text needs a digit after position 1, or the modulo
// divides by zero.
std::string een_cijfer_anders(std::mt19937& r, std::string s) {
    std::vector<size_t> plekken;
    for (size_t i = 2; i < s.size(); ++i)
        if (s[i] >= '0' && s[i] <= '9') plekken.push_back(i);
    size_t i = plekken[r() % plekken.size()];
    s[i] = static_cast<char>('0' + (s[i] - '0' + 1 + r() % 9) % 10);
    return s;
}

}  // namespace

TEST(ValidatorsStdnum, AgreeOverGeneratedNumbers) {
    VZ_VEREIST(test::python_module_aanwezig("stdnum"), "python3-stdnum");
    std::mt19937 r(20261217);
    std::vector<std::pair<std::string, std::string>> gevallen;  // soort, nummer
    for (int i = 0; i < 60; ++i) {
        std::string letters;
        for (int k = 0; k < 4; ++k) letters += static_cast<char>('A' + r() % 26);
        std::string be = cijfers(r, 10);
        // Belgian account numbers end in the first ten digits modulo 97, with 97 written for 0:
        // 5390075470 gives 34. The Python side skips this inner check through check_country=False.
        int bc = static_cast<int>(std::stoll(be) % 97);
        be += (bc == 0 ? "97" : (bc < 10 ? "0" : "") + std::to_string(bc));
        for (auto iban : {iban_met_controle("NL", letters + cijfers(r, 10)), iban_met_controle("DE", cijfers(r, 18)),
                          iban_met_controle("BE", be)}) {
            gevallen.push_back({"iban", iban});
            gevallen.push_back({"iban", een_cijfer_anders(r, iban)});
        }
        // Dutch VAT: nine digits, B, two digits; about one in eleven passes the eleven test.
        std::string nl = "NL" + cijfers(r, 9) + "B" + cijfers(r, 2);
        gevallen.push_back({"nl", nl});
        // Belgian: first digit 0 or 1, check = 97 - first eight mod 97.
        std::string acht = std::to_string(r() % 2) + cijfers(r, 7);
        if (acht == "00000000") acht = "01234567";
        // Runs from 1 to 97: 01234567 leaves 48, so the check is 49 and the number BE0123456749.
        int c = 97 - static_cast<int>(std::stoll(acht) % 97);
        std::string bevat = "BE" + acht + (c < 10 ? "0" : "") + std::to_string(c);
        gevallen.push_back({"be", bevat});
        gevallen.push_back({"be", een_cijfer_anders(r, bevat)});
        // German: first digit 1-9; the check digit is tried for all ten values.
        std::string de = std::to_string(1 + r() % 9) + cijfers(r, 7);
        // Steps by three, so the endings are 0, 3, 6 and 9, of which at most one is right.
        for (int d = 0; d < 10; d += 3) gevallen.push_back({"de", "DE" + de + std::to_string(d)});
    }
    auto map = std::filesystem::temp_directory_path() / ("vz-stdnum-" + std::to_string(::getpid()));
    std::filesystem::create_directories(map);
    {
        // The block closes both streams, and so flushes them, before Python reads the files.
        std::ofstream in(map / "in.txt");
        for (const auto& [s, n] : gevallen) in << s << ' ' << n << '\n';
        std::ofstream py(map / "orakel.py");
        py << "import sys\n"
              "from stdnum import iban\nfrom stdnum.nl import btw\nfrom stdnum.be import vat as be\n"
              "from stdnum.de import vat as de\n"
              "m = {'iban': lambda n: iban.is_valid(n, check_country=False), 'nl': btw.is_valid,\n"
              "     'be': be.is_valid, 'de': de.is_valid}\n"
              "for regel in open(sys.argv[1]):\n"
              "    s, n = regel.split()\n"
              "    print(1 if m[s](n) else 0)\n";
    }
    std::string cmd = "/usr/bin/python3 '" + (map / "orakel.py").string() + "' '" + (map / "in.txt").string() + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string uit;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) uit.append(buf, n);
    // An exception in the script gives a nonzero exit status and stops the test here.
    ASSERT_EQ(::pclose(p), 0);
    std::filesystem::remove_all(map);
    // One digit and one newline per case; this makes the index 2 * i below valid.
    ASSERT_EQ(uit.size(), gevallen.size() * 2);
    int geldig = 0;
    for (size_t i = 0; i < gevallen.size(); ++i) {
        const auto& [s, n] = gevallen[i];
        auto u = s == "iban" ? iban_controleren(n) : btw_nummer_controleren(n, "");
        bool ons = u.has_value() && !u->empty();
        bool zij = uit[2 * i] == '1';
        geldig += zij;
        EXPECT_EQ(ons, zij) << s << ' ' << n;
    }
    // Each of the 60 rounds adds 13 cases, 780 in all: four built valid, four with a digit
    // changed.
    EXPECT_GT(geldig, 150);  // the table holds valid and invalid numbers in good number
    EXPECT_GT(static_cast<int>(gevallen.size()) - geldig, 150);
}
