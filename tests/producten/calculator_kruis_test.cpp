// The price calculator against an independent computation with Python's decimal module
// (calculator_kruis.py beside this file): the table's cases and random inputs as a user
// types them, value for value.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <unistd.h>

#include "gereedschap.h"
#include "producten/calculator.h"

using namespace vz;

// Each input goes through two price calculations: as one line of JSON to a Python script, and as
// arguments to product_calculator. The inputs are built first, written to a temporary file and fed
// to the script; its output is then read line by line, the n-th line belonging to the n-th input.
// Where the script refuses, the calculator must refuse too, and otherwise each amount must be the
// same double, with null matched by null.
TEST(CalculatorKruiscontrole, AgreesWithPythonDecimal) {
    VZ_PROGRAMMA_VEREIST("/usr/bin/python3");
    std::vector<Json> invoer = {
        {{"kostprijs", 10}, {"marge", 25}, {"toeslag", 2.5}, {"dealerkorting", 10}},
        {{"kostprijs", 1}, {"marge", 12.5}, {"toeslag", 0}, {"dealerkorting", 0}},
        {{"kostprijs", 0.00015}, {"marge", 0}, {"toeslag", 0}, {"dealerkorting", 0}},
        {{"kostprijs", 0.00025}, {"marge", 0}, {"toeslag", 0}, {"dealerkorting", 0}},
        {{"kostprijs", 0.00005}, {"marge", 0}, {"toeslag", 0}, {"dealerkorting", 0}},
        {{"kostprijs", 2.5}, {"marge", 0}, {"toeslag", 0}, {"dealerkorting", 0.005}},
    };
    // The seed is fixed, so one build draws the same inputs on each run and a failing input comes
    // back.
    std::mt19937_64 rng(20261218);
    auto geheel = [&](std::int64_t a, std::int64_t b) { return std::uniform_int_distribution<std::int64_t>(a, b)(rng); };
    for (int i = 0; i < 3000; ++i) {
        const double schaal[] = {100.0, 1000.0, 10000.0, 100000.0};
        // A whole number divided by a power of ten gives the double nearest to that decimal, as
        // parsing the typed text would: 123456 / 1000 is 123.456. The zeros are drawn separately,
        // or a margin, surcharge or discount of exactly 0 would hardly occur.
        invoer.push_back({{"kostprijs", geheel(-1000, 5000000) / schaal[geheel(0, 3)]},
                          {"marge", geheel(0, 3) == 0 ? 0.0 : geheel(0, 100000000) / 1000.0},
                          {"toeslag", geheel(0, 2) == 0 ? 0.0 : geheel(0, 1000000) / 100.0},
                          {"dealerkorting", geheel(0, 2) == 0 ? 0.0 : geheel(0, 1000000) / 10000.0}});
    }
    const double tarieven[] = {0, 6, 9, 19, 21, 21.004, 5.5};
    for (auto& a : invoer) {
        a["btw"] = tarieven[geheel(0, 6)];
        a["dealerBtw"] = tarieven[geheel(0, 6)];
    }
    const auto map = std::filesystem::temp_directory_path() / ("vz-calculator-" + std::to_string(::getpid()));
    std::filesystem::create_directories(map);
    {
        // The inner block closes the stream, and so flushes it, before Python opens the file.
        std::ofstream uit(map / "invoer.jsonl");
        for (const auto& a : invoer) uit << a.dump() << "\n";
    }
    const std::string opdracht = "/usr/bin/python3 '" VZ_BRON "/tests/producten/calculator_kruis.py' < '" +
                                 (map / "invoer.jsonl").string() + "' 2>&1";
    FILE* p = ::popen(opdracht.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string alles;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) alles.append(buf, n);
    // The exit status is checked before parsing; a Python error is then shown as text, because
    // stderr is merged into the output.
    ASSERT_EQ(::pclose(p), 0) << alles;
    std::filesystem::remove_all(map);
    std::istringstream regels(alles);
    std::string regel;
    std::size_t i = 0;
    for (; std::getline(regels, regel) && i < invoer.size(); ++i) {
        const Json& a = invoer[i];
        Json verwacht = Json::parse(regel);
        // The script reads flat fields, but product_calculator expects these three under
        // "calculator" and the VAT rates beside it.
        Json args = {{"kostprijs", a["kostprijs"]}, {"btw", a["btw"]}, {"dealerBtw", a["dealerBtw"]},
                     {"calculator", {{"marge", a["marge"]}, {"toeslag", a["toeslag"]}, {"dealerkorting", a["dealerkorting"]}}}};
        auto u = product_calculator(args);
        if (verwacht.contains("fout")) {
            EXPECT_FALSE(u) << a;
            continue;
        }
        ASSERT_TRUE(u) << a << ": " << u.error();
        for (const char* k : {"verkoop", "verkoopIncl", "dealer", "dealerIncl", "margeBedrag"}) {
            if (verwacht[k].is_null()) {
                EXPECT_TRUE((*u)[k].is_null()) << a << " " << k;
            } else {
                EXPECT_EQ((*u)[k].get<double>(), std::stod(verwacht[k].get<std::string>())) << a << " " << k;
            }
        }
    }
    // The loop also ends when the output runs out, so missing lines show up here.
    EXPECT_EQ(i, invoer.size());
}
