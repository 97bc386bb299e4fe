// The years of the reports' header, which are found by stepping down the invoices' date index
// one year at a time: every year with an invoice of a customer once, whatever lies around it.
#include <gtest/gtest.h>

#include "rapportframe.h"

namespace vz::test {
namespace {

struct Jaren : ::testing::Test, RapportFrame {
    Json jaren() {
        Json a = vraag("rapport_omzet", {{"van", "2030-01-01"}, {"tot", "2030-01-31"}, {"bedrijf", 1}});
        return a.is_object() ? a["jaren"] : a;
    }
};

TEST_F(Jaren, EachYearWithACustomersInvoiceOnceNewestFirst) {
    bedrijf(1, "Een");
    klant(0, "Zonder klant");
    klant(1, "Bakker");
    // Several invoices a year, out of date order, and years far apart.
    for (const char* d : {"2024-06-15", "2024-12-31", "2019-07-07", "2024-01-01", "2022-02-02", "1999-01-01",
                          "2022-12-31", "1900-01-01"})
        document(d, 10);
    // Not invoices or not a customer's, or no date from 1900 on: no year, even when they are
    // the newest or lie between the years that count.
    document("2025-03-01", 10, {{"CardType", 1}});
    document("2023-05-05", 10, {{"CardType", 4}});
    document("2021-05-05", 10, {{"KlantID", 0}});
    document("1899-12-31", 10);
    EXPECT_EQ(jaren(), Json::parse("[2024, 2022, 2019, 1999, 1900]"));

    // An expense adds its year once, also a year that invoices hold already.
    uitgave("2020-04-04", 5);
    uitgave("2022-04-04", 5);
    EXPECT_EQ(jaren(), Json::parse("[2024, 2022, 2020, 2019, 1999, 1900]"));
}

TEST_F(Jaren, NoInvoicesGiveOnlyTheExpensesYears) {
    bedrijf(1, "Een");
    klant(1, "Bakker");
    EXPECT_EQ(jaren(), Json::array());
    document("2024-01-01", 10, {{"CardType", 1}});
    uitgave("2021-03-03", 5);
    EXPECT_EQ(jaren(), Json::parse("[2021]"));
}

}  // namespace
}  // namespace vz::test
