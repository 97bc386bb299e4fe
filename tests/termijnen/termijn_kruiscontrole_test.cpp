// Random instalments split over random VAT groups, checked part for part against an
// independent split with Python's decimal module (termijn_kruiscontrole.py beside this file),
// which also checks that the parts of a fixed amount add up to it in whole cents.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "termijnen/termijnbedragen.h"

namespace vz {
namespace {

// Draws 4000 cases from a seeded generator, splits each one with the C++ code and writes input and
// outcome together as JSON to a temporary file. A Python script reads that file, and its exit
// status and last count decide the test. The seed is printed on failure, so the same run can be
// repeated through the environment.
TEST(TermijnKruiscontrole, DelenKloppenMetPythonDecimal) {
    VZ_PROGRAMMA_VEREIST("/usr/bin/python3");
    const char* zaadtekst = std::getenv("VZ_ZAAD");
    // A fixed default keeps ordinary runs alike; VZ_ZAAD replaces it. Text that is not a number
    // becomes seed 0.
    const std::uint64_t zaad = zaadtekst ? std::strtoull(zaadtekst, nullptr, 10) : 20261218;
    std::mt19937_64 rng(zaad);
    // Both ends are included, which is why the array indexes below stop at size - 1.
    auto geheel = [&](std::int64_t van, std::int64_t tot) { return std::uniform_int_distribution<std::int64_t>(van, tot)(rng); };
    auto kans = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    // 21 stands here twice and is drawn twice as often.
    constexpr double TARIEVEN[] = {0, 6, 9, 12, 19, 21, 21, 5.5, 7, 21.004};
    constexpr std::int64_t CODES[] = {1, 2, 3, 4, 5, 8, 10, 13, 14, -1};

    constexpr int AANTAL = 4000;
    Json gevallen = Json::array();
    for (int i = 0; i < AANTAL; ++i) {
        const bool zonder = kans(0.1);
        std::vector<BtwGroep> groepen;
        Json gj = Json::array();
        for (std::int64_t n = geheel(1, 5); n > 0; --n) {
            BtwGroep g;
            g.code = CODES[geheel(0, std::size(CODES) - 1)];
            g.pct = zonder ? 0 : TARIEVEN[geheel(0, std::size(TARIEVEN) - 1)];
            g.excl = kans(0.08) ? 0 : geheel(kans(0.1) ? -50000 : 0, kans(0.5) ? 100000 : 50000000) / 100.0;
            // Shifts the amount by at most one cent, as happens when a total is the sum of lines
            // rounded one by one. The split may not assume that incl. is exactly excl. plus VAT.
            g.incl = zonder ? g.excl : centen(g.excl * (1 + g.pct / 100) + geheel(-1, 1) / 100.0);
            groepen.push_back(g);
            gj.push_back({{"code", g.code}, {"pct", g.pct}, {"excl", g.excl}, {"incl", g.incl}});
        }
        const bool bedrag = kans(0.7);
        // Amounts come in whole cents or in thousandths, percentages whole or with four decimals
        // (0.0001 to 100), so rounding of the input is exercised too.
        double waarde = bedrag ? (kans(0.7) ? geheel(1, 20000000) / 100.0 : geheel(1, 2000000) / 1000.0)
                               : (kans(0.5) ? double(geheel(1, 100)) : geheel(1, 1000000) / 10000.0);
        const bool bedrag_incl = kans(0.5), regels_incl = kans(0.4);
        const char* soort = bedrag ? "bedrag" : "percentage";
        Json dj = Json::array();
        for (const auto& d : termijn_splitsen(groepen, soort, waarde, bedrag_incl, regels_incl, zonder))
            dj.push_back({{"code", d.btw_code}, {"tarief", d.tarief}, {"bedrag", d.bedrag}, {"excl", d.excl}, {"incl", d.incl}});
        gevallen.push_back({{"groepen", gj},
                            {"soort", soort},
                            {"waarde", waarde},
                            {"bedragIncl", bedrag_incl},
                            {"regelsIncl", regels_incl},
                            {"zonderBtw", zonder},
                            {"delen", dj}});
    }

    // The process id keeps test processes that run at the same time out of each other's file.
    const auto pad =
        std::filesystem::temp_directory_path() / ("vz_termijn_kruiscontrole_" + std::to_string(::getpid()) + ".json");
    {
        // The block closes the stream, so everything is on disk before Python opens the file.
        std::ofstream uit(pad);
        uit << gevallen.dump();
    }
    const std::string opdracht =
        "/usr/bin/python3 '" VZ_BRON "/tests/termijnen/termijn_kruiscontrole.py' '" + pad.string() + "' 2>&1";
    std::string verslag;
    FILE* p = ::popen(opdracht.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) verslag.append(buf, n);
    // Only after reading to the end: a script still writing to a closed pipe would fail for that
    // reason alone.
    const int status = ::pclose(p);
    std::filesystem::remove(pad);
    EXPECT_EQ(status, 0) << "seed " << zaad << "\n" << verslag;
    // Exit status 0 is not enough; the count shows that all cases were really compared.
    EXPECT_NE(verslag.find(std::to_string(AANTAL) + " gevallen, 0 verschillen"), std::string::npos) << verslag;
}

}  // namespace
}  // namespace vz
