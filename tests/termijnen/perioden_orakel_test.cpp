// Random anchors, units, intervals and period numbers: every period start must equal Python's
// dateutil.relativedelta applied to the anchor (perioden_orakel.py beside this file).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "termijnen/planning.h"

namespace vz {
namespace {

// The exit status is 0 only when the interpreter starts and the import works, so a missing python3
// and a missing package both count as absent.
bool python_met_dateutil() {
    return std::system("/usr/bin/python3 -c 'import dateutil.relativedelta' >/dev/null 2>&1") == 0;
}

TEST(PlanningOrakel, PeriodeBeginGelijkAanDateutil) {
    if (!python_met_dateutil()) {
        // Skipped on a developer's machine without it; under CI the package must be there.
        if (const char* ci = std::getenv("CI"); ci && *ci) FAIL() << "python3-dateutil ontbreekt";
        GTEST_SKIP() << "python3-dateutil ontbreekt";
    }
    // Each run draws a new seed and prints it when the script fails. Putting that number here
    // replays the same cases, given the same standard library, since distributions may differ
    // between libraries.
    const unsigned zaad = std::random_device{}();
    std::mt19937_64 rng(zaad);
    auto geheel = [&](std::int64_t van, std::int64_t tot) { return std::uniform_int_distribution<std::int64_t>(van, tot)(rng); };
    const char* eenheden[] = {"dag", "week", "maand", "jaar"};
    Json gevallen = Json::array();
    for (int i = 0; i < 4000; ++i) {
        Planning p;
        p.eenheid = eenheden[geheel(0, 3)];
        p.elke = geheel(0, 9) < 7 ? geheel(1, 12) : geheel(1, 99);
        // Mostly ordinary years; now and then near the ends of the calendar. Days 28-31 often,
        // since those are where month arithmetic goes wrong.
        std::int64_t jaar = geheel(0, 9) < 8 ? geheel(1990, 2060) : geheel(1, 9999);
        unsigned maand = static_cast<unsigned>(geheel(1, 12));
        // The real last day of the month keeps every anchor valid: February 2027 gives 28, so the
        // 28-or-later draw below can only yield 28.
        unsigned laatste = static_cast<unsigned>(
            std::chrono::year_month_day_last(std::chrono::year(static_cast<int>(jaar)),
                                             std::chrono::month_day_last(std::chrono::month(maand)))
                .day());
        unsigned dag = static_cast<unsigned>(geheel(0, 1) ? geheel(28, laatste) : geheel(1, laatste));
        p.anker = Datum{std::chrono::year(static_cast<int>(jaar)), std::chrono::month(maand), std::chrono::day(dag)};
        std::int64_t n;
        switch (geheel(0, 3)) {
            case 0: n = geheel(0, 24); break;
            case 1: n = geheel(0, 1000); break;
            case 2: n = geheel(0, 200000); break;
            // Up to 2^34 periods goes past 32 bits and far past the calendar. There periode_begin
            // gives nothing, which the case records as null for the script to confirm.
            default: n = geheel(0, std::int64_t{1} << 34); break;
        }
        auto b = periode_begin(p, n);
        gevallen.push_back(Json{{"eenheid", p.eenheid},
                                {"elke", p.elke},
                                {"anker", iso_datum(p.anker)},
                                {"n", n},
                                {"begin", b ? Json(iso_datum(*b)) : Json(nullptr)}});
    }
    auto pad = std::filesystem::temp_directory_path() / ("vz-perioden-" + std::to_string(::getpid()) + ".json");
    {
        // The inner block closes the stream, and so flushes it, before the script opens the file.
        std::ofstream uit(pad);
        uit << gevallen.dump();
    }
    // VZ_BRON must be a string literal, because it is joined to its neighbours at compile time.
    // Standard error goes into the same pipe, so a Python traceback ends up in the report.
    const std::string opdracht =
        "/usr/bin/python3 '" VZ_BRON "/tests/termijnen/perioden_orakel.py' '" + pad.string() + "' 2>&1";
    std::string verslag;
    FILE* pijp = ::popen(opdracht.c_str(), "r");
    ASSERT_NE(pijp, nullptr);
    char buf[4096];
    while (std::size_t k = std::fread(buf, 1, sizeof buf, pijp)) verslag.append(buf, k);
    // The pipe is read to its end first. The case file may go only after this wait, as the script
    // could still be reading it.
    int status = ::pclose(pijp);
    std::filesystem::remove(pad);
    EXPECT_EQ(status, 0) << "seed " << zaad << "\n" << verslag;
    // A zero exit status alone would also pass a script that compared nothing. The 4000 must
    // follow the loop count above.
    EXPECT_NE(verslag.find("4000 gevallen, 0 verschillen"), std::string::npos) << verslag;
}

}  // namespace
}  // namespace vz
