// The report frame: the period and company checks, the common keys, the previous-year day,
// the row order and the database failure.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "rapportframe.h"
#include "betalingen/geld.h"
#include "rapportages/rapport_kop.h"

namespace vz::test {
namespace {

// Fixture for what the reports have in common, asked through the turnover report. RapportFrame
// leaves the company table empty and nothing is added here, so a test can also ask with no company
// at all and has to write the companies it needs.
struct Kop : ::testing::Test, RapportFrame {
    Json omzet(Json args, Taal taal = NL) { return vraag("rapport_omzet", args, taal); }
};

TEST_F(Kop, ThePeriodIsCheckedBeforeAnythingElse) {
    // No company at all: the date messages still come first.
    struct Geval {
        Json van, tot;
        const char* antwoord;
    };
    // The cases run from a malformed start (no leading zeros, day first, a number, null) through a
    // reversed period to a valid one. The last gets past the date checks and so reaches the
    // message about the missing company.
    for (const auto& g : {Geval{"2024-1-1", "2024-12-31", "Kies een periode."},
                          Geval{"01-01-2024", "2024-12-31", "Kies een periode."},
                          Geval{20240101, "2024-12-31", "Kies een periode."},
                          Geval{nullptr, "2024-12-31", "Kies een periode."},
                          Geval{"2024-02-01", "2024-01-31", "Het begin van de periode ligt na het einde."},
                          Geval{"2024-01-01", "2024-12-31", "Er is nog geen eigen bedrijf ingevuld."}}) {
        // Start and end are passed on as Json values, which lets a number or null reach the check
        // unchanged.
        Json args{{"van", g.van}, {"tot", g.tot}};
        EXPECT_EQ(omzet(args), Json(g.antwoord)) << args;
    }
    EXPECT_EQ(omzet({{"van", "2024-1-1"}, {"tot", "2024-12-31"}}, DE), Json("Wählen Sie einen Zeitraum."));
    EXPECT_EQ(omzet({{"van", "2024-01-01"}, {"tot", "2024-12-31"}}, DE),
              Json("Es wurde noch keine eigene Firma eingetragen."));
}

TEST_F(Kop, TheCommonKeysNameTheChosenCompany) {
    bedrijf(2, "Twee BV", {{"BTWnr", "NL001"}, {"LandID", 146}, {"IsVrijgesteldVanBTW", 1}});
    bedrijf(5, "", {{"VolledigeNaam", "Jan Vijf"}, {"LandID", 999}});
    Json a = omzet({{"van", " 2024-01-01\t"}, {"tot", "2024-01-01"}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["van"], "2024-01-01") << "used trimmed; equal dates are one day";
    EXPECT_EQ(a["bedrijven"], Json::parse(R"([{"id":2,"naam":"Twee BV"},{"id":5,"naam":"Jan Vijf"}])"));
    EXPECT_EQ(a["bedrijf"]["naam"], "Twee BV");
    EXPECT_EQ(a["bedrijf"]["btwnr"], "NL001");
    EXPECT_EQ(a["bedrijf"]["land"], 146);
    EXPECT_EQ(a["bedrijf"]["landcode"], "NL");
    EXPECT_EQ(a["bedrijf"]["vrijgesteld"], true);
    EXPECT_TRUE(a["aangemaakt"].is_string());

    // Only a JSON integer that some company has chooses; anything else takes the lowest id.
    for (const Json& b : {Json(2.5), Json(5.0), Json("5"), Json(0), Json(-3), Json(7), Json(nullptr)})
        EXPECT_EQ(omzet({{"van", "2024-01-01"}, {"tot", "2024-01-31"}, {"bedrijf", b}})["bedrijf"]["id"], 2) << b;
    Json vijf = omzet({{"van", "2024-01-01"}, {"tot", "2024-01-31"}, {"bedrijf", 5}})["bedrijf"];
    EXPECT_EQ(vijf["naam"], "Jan Vijf") << "an empty company name gives the full name";
    EXPECT_EQ(vijf["landcode"], "") << "a country the table does not know";
}

TEST_F(Kop, TheYearsHoldInvoicesAndExpensesWhateverCompanyOrPeriod) {
    bedrijf(1, "Een");
    bedrijf(2, "Twee");
    klant(1, "Bakker");
    document("2023-06-01", 10, {{"CompanyID", 2}});
    document("2022-06-01", 10, {{"CardType", 1}});  // a quote: no year
    uitgave("2021-03-03", 5);
    // Neither document nor expense lies in the asked period, and the invoice of 2023 belongs to
    // company 2 while company 1 is asked. Both years are still listed, newest first.
    Json a = omzet({{"van", "2030-01-01"}, {"tot", "2030-01-31"}, {"bedrijf", 1}});
    EXPECT_EQ(a["jaren"], Json::parse("[2023, 2021]")) << a;
}

TEST_F(Kop, ADatabaseFailureIsReportedWithItsText) {
    bedrijf(1, "Een");
    // The schema lock has to come off before the test can drop tables. The turnover report then
    // fails on the expenses table, because the list of years in its common keys is also filled
    // from expenses.
    db().schema_vergrendelen(false);
    ASSERT_TRUE(db().exec("DROP TABLE uitgaveregels; DROP TABLE uitgaven"));
    Json a = omzet({{"van", "2024-01-01"}, {"tot", "2024-12-31"}}, EN);
    EXPECT_EQ(a, Json("Rapport: no such table: uitgaven"));
}

// A report's amount is the shared decimal rounding to cents, whichever way it is reached: the
// same bits (the sign of zero included) for amounts already in cents, halves, long fractions,
// large and odd values.
TEST(Bedrag, TheSharedRoundingToCents) {
    // Adding 0.0 turns a negative zero into a positive one, so bedrag() must return a positive
    // zero as well. The bits are compared because == would treat both zeros as equal and a NaN as
    // unequal to itself.
    auto gelijk = [](double x) {
        const double verwacht = decimaal_afronden(x, 2) + 0.0, kreeg = bedrag(x);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(kreeg), std::bit_cast<std::uint64_t>(verwacht))
            << std::hexfloat << x << " gave " << kreeg << ", not " << verwacht;
    };
    for (double x : {0.0, -0.0, 0.01, -0.01, 0.005, -0.005, 0.015, 1.005, 2.675, 1.115, 0.285, 10.0 - 7.9,
                     12.1 - 10.0, 0.1 + 0.2, 99999999999.995, 9999999999999.99, 1e13, 1e13 + 0.5, -1e15, 1e300,
                     5e-324, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
        gelijk(x);
    // A fixed seed gives the same numbers on each run, so a failing value comes back.
    std::mt19937_64 g(82);
    for (int i = 0; i < 200000; ++i) {
        // The remainder runs from 0 to 2,000,000,000, so k lies between minus and plus
        // 1,000,000,000, ends included. With k = 12345 and four decimals x is 1.2345.
        const std::int64_t k = static_cast<std::int64_t>(g() % 2000000001) - 1000000000;
        const int decimalen = static_cast<int>(g() % 5);
        const double x = static_cast<double>(k) / std::pow(10.0, decimalen);
        gelijk(x);                      // up to four decimals
        gelijk(x * 1.21);               // with VAT on it
        gelijk(x - std::round(x * 1.21 * 100) / 100);  // a difference of two amounts in cents
    }
}

TEST(VorigJaar, TheSameDayOneYearEarlier) {
    // A day that the earlier year lacks becomes the last of its month, and so does 31 February,
    // which exists in neither year. Year 100 gives 0099: the year keeps its four digits.
    for (auto [in, uit] : {std::pair{"2024-02-29", "2023-02-28"}, {"2024-03-31", "2023-03-31"},
                           {"2023-12-31", "2022-12-31"}, {"2024-02-31", "2023-02-28"}, {"0100-01-01", "0099-01-01"}})
        EXPECT_EQ(vorig_jaar_datum(in), uit) << in;
}

TEST(RijenSorteren, TurnoverThenLastYearThenNameByBytes) {
    // Most rows have no vorigExcl, so the sort has to cope with a missing key. At equal turnover 4
    // goes before 3, although "y" was given first. Among the rows of 5 a null name precedes the
    // text names, and "Z" precedes "a" because its byte is lower.
    std::vector<Json> rijen{{{"excl", 10}, {"naam", "b"}},
                            {{"excl", 10}, {"naam", "a"}},
                            {{"excl", 20}, {"naam", "z"}},
                            {{"excl", 5}, {"naam", "a"}},
                            {{"excl", 5}, {"naam", "Z"}},
                            {{"excl", 5}, {"naam", nullptr}},
                            {{"excl", 1}, {"vorigExcl", 3}, {"naam", "y"}},
                            {{"excl", 1}, {"vorigExcl", 4}, {"naam", "x"}}};
    rijen_sorteren_excl_naam(rijen);
    std::vector<Json> namen;
    for (const auto& r : rijen) namen.push_back(r["naam"]);
    EXPECT_EQ(Json(namen), Json::parse(R"(["z", "a", "b", null, "Z", "a", "x", "y"])"));
}

}  // namespace
}  // namespace vz::test
