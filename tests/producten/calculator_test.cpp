// The price calculator: exact scaled-integer arithmetic with its fixed roundings.
#include "producten/calculator.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vz;

// A table of inputs with hand-computed amounts is run through product_calculator and compared
// without tolerance; a second table holds inputs it must refuse, with the full error text. Fields
// left out of an input take their defaults, such as 21 % VAT.
TEST(Calculator, CasesOfExactArithmetic) {
    struct Geval {
        Json args;
        double verkoop, verkoopIncl;
        std::optional<double> dealer, dealerIncl;
        // The first row runs 10 + 25 % = 12.5, plus 2.5 = 15, times 1.21 = 18.15; 10 % off 15
        // gives 13.5, and 16.335 with VAT.
        double margeBedrag;
    } gevallen[] = {
        {{{"kostprijs", 10}, {"calculator", {{"marge", 25}, {"toeslag", 2.5}, {"dealerkorting", 10}}}},
         15, 18.15, 13.5, 16.335, 2.5},
        {{{"kostprijs", 1}, {"calculator", {{"marge", 12.5}}}}, 1.125, 1.3613, std::nullopt, std::nullopt, 0.125},
        {{{"kostprijs", 0.00015}}, 0.0002, 0.0002, std::nullopt, std::nullopt, 0},
        {{{"kostprijs", 0.00025}}, 0.0002, 0.0002, std::nullopt, std::nullopt, 0},
        {{{"kostprijs", 2.5}, {"calculator", {{"dealerkorting", 0.005}}}}, 2.5, 3.025, 2.4999, 3.0249, 0},
        {{{"kostprijs", 2}, {"calculator", {{"dealerkorting", 100}}}}, 2, 2.42, 0.0, 0.0, 0},
        {{{"kostprijs", 0}, {"calculator", {{"toeslag", 1.23456}}}}, 1.2346, 1.4939, std::nullopt, std::nullopt, 0},
        {{{"kostprijs", 10}, {"btw", 9}, {"calculator", {{"dealerkorting", 50}}}}, 10, 10.9, 5, 5.45, 0},
    };
    // VAT is taken over the rounded price: 1.23456 becomes 1.2346, times 1.21 gives 1.4939, where
    // the unrounded price would give 1.4938. Ties differ per step: a cost of 0.00025 goes to the
    // even 0.0002, but 1.125 with VAT is 1.36125 and goes up to 1.3613.
    for (const auto& g : gevallen) {
        auto u = product_calculator(g.args);
        ASSERT_TRUE(u) << g.args << ": " << u.error();
        EXPECT_EQ((*u)["verkoop"].get<double>(), g.verkoop) << g.args;
        EXPECT_EQ((*u)["verkoopIncl"].get<double>(), g.verkoopIncl) << g.args;
        EXPECT_EQ((*u)["margeBedrag"].get<double>(), g.margeBedrag) << g.args;
        // A row fills both dealer amounts or neither, since dealerIncl is dereferenced on the
        // strength of dealer. No discount gives null, while a discount of 100 % gives a real price
        // of 0.
        if (g.dealer) {
            EXPECT_EQ((*u)["dealer"].get<double>(), *g.dealer) << g.args;
            EXPECT_EQ((*u)["dealerIncl"].get<double>(), *g.dealerIncl) << g.args;
        } else {
            EXPECT_TRUE((*u)["dealer"].is_null()) << g.args;
            EXPECT_TRUE((*u)["dealerIncl"].is_null()) << g.args;
        }
    }
}

TEST(Calculator, Refusals) {
    // A cost of 0.00005 is a tie that rounds to the even 0, so it is refused like a missing cost
    // price. A number given as text is refused and not converted.
    const std::pair<Json, std::string> gevallen[] = {
        {{{"kostprijs", 0.00005}}, "Vul eerst de kostprijs in (hierboven), of een toeslag."},
        {{{"kostprijs", -10}}, "Vul eerst de kostprijs in (hierboven), of een toeslag."},
        {{{"kostprijs", 1}, {"calculator", {{"marge", 100000.5}}}}, "De marge ligt tussen 0 en 100.000 %"},
        {{{"kostprijs", 1}, {"calculator", {{"toeslag", -0.01}}}}, "De toeslag kan niet negatief zijn"},
        {{{"kostprijs", 1}, {"calculator", {{"toeslag", 2e9}}}}, "De toeslag kan niet negatief zijn"},
        {{{"kostprijs", 1}, {"calculator", {{"marge", "5"}}}}, "Marge: geen geldig getal"},
        {{{"kostprijs", 1}, {"calculator", {{"dealerkorting", 101}}}}, "De dealerkorting ligt tussen 0 en 100 %"},
        {{{"kostprijs", "1"}}, "Kostprijs: geen geldig getal"},
        {{{"kostprijs", 1}, {"btw", 101}}, "Het btw-percentage ligt tussen 0 en 100"},
    };
    for (const auto& [args, tekst] : gevallen) {
        auto u = product_calculator(args);
        ASSERT_FALSE(u) << args;
        EXPECT_EQ(u.error(), tekst) << args;
    }
    // The upper limit of the margin itself is still accepted.
    EXPECT_TRUE(product_calculator({{"kostprijs", 1}, {"calculator", {{"marge", 100000}}}}));
}
