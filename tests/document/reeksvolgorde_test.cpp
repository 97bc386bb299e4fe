/*
 * Checks the order in which documents come out in a series, by number, by date and by customer.
 * Each list is sorted in place through a key function and then compared on its numbers alone.
 */
#include "document/reeksvolgorde.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vz;

namespace {
struct Doc {
    std::string nummer, datum, soort, bedrijf, naam;
    std::int64_t klant;
};
// Fields go over by position, so two swapped texts would still compile and only show up as a wrong
// order.
ReeksSleutel sleutel(const Doc& d) { return {d.nummer, d.datum, d.soort, d.bedrijf, d.naam, d.klant}; }
std::vector<std::string> nummers(const std::vector<Doc>& v) {
    std::vector<std::string> uit;
    for (auto& d : v) uit.push_back(d.nummer);
    return uit;
}
}  // namespace

TEST(Volgorden, SeriesOutput) {
    std::vector<Doc> docs = {
        {"1", "2024-01-05", "offerte", "", "", 1},     {"2024-10", "2024-01-03", "factuur", "", "", 1},
        {"2024-2", "2024-01-04", "credit", "", "", 1}, {"7", "2024-01-03", "order", "", "", 1},
        {"2024-9", "2024-01-06", "factuur", "", "", 1},
    };
    auto v = docs;
    reeks_sorteren(v, reeks_sortering("nummer"), sleutel);
    // Kind ranks before number here, and numbers compare by value: 2024-9 precedes 2024-10, which
    // plain text order would reverse.
    EXPECT_EQ(nummers(v), (std::vector<std::string>{"2024-9", "2024-10", "2024-2", "7", "1"}));
    v = docs;
    reeks_sorteren(v, reeks_sortering(" datum "), sleutel);
    EXPECT_EQ(nummers(v), (std::vector<std::string>{"2024-10", "7", "2024-2", "1", "2024-9"}));
    EXPECT_EQ(reeks_sortering(""), ReeksSortering::nummer);

    std::vector<Doc> klanten = {
        {"A", "2024-02-01", "factuur", "Bakker", "", 7}, {"B", "2024-01-01", "factuur", "  ", "Aalders", 9},
        {"C", "2024-01-01", "factuur", "bakker", "", 3}, {"D", "2024-01-01", "factuur", "Bakker", "", 7},
    };
    reeks_sorteren(klanten, ReeksSortering::klant, sleutel);
    // The name goes before the customer number (B has 9 yet leads) and ignores case, so C and D
    // tie and 3 beats 7; D and A share 7, so the date decides.
    EXPECT_EQ(nummers(klanten), (std::vector<std::string>{"B", "C", "D", "A"}));
}
