// The turnover reports and profit and loss over plain rows.
#include <gtest/gtest.h>

#include "rapportages/dashboard.h"
#include "rapportframe.h"

namespace vz::test {
namespace {

// Fixture for report tests on a database in which company 1 and customer 1 already exist. A test
// writes plain rows with the RapportFrame helpers and asks a report through rapport(). Amounts are
// chosen so that a wrong sum tells which row slipped in or fell out, such as 1000 for rows just
// outside a period.
struct Omzet : ::testing::Test, RapportFrame {
    // RapportFrame is a base and is constructed first; its setup empties the company table, so id
    // 1 is free here. document() fills in company 1 and customer 1 when a test names no other, and
    // uitgave() fills in company 1.
    Omzet() {
        bedrijf(1, "Eigen");
        klant(1, "Bakker");
    }
    // The request names no company, so the report picks one itself. The object check does not stop
    // the test; it prints the reply, which for a refused request is the message text.
    Json rapport(const char* naam, const char* van, const char* tot) {
        Json a = vraag(naam, {{"van", van}, {"tot", tot}}, NL);
        EXPECT_TRUE(a.is_object()) << a;
        return a;
    }
};

TEST_F(Omzet, MonthsOfThePeriodBesideTheSameDaysAYearEarlier) {
    document("2024-01-14", 1000);  // before the period
    document("2024-01-15", 100);
    // Two amounts with a third decimal tell one rounding of the sum from a rounding per invoice:
    // -100 + 20.008 = -79.992 gives -79.99, while cents per invoice would give -80.00.
    document("2024-03-10", 10.004);
    document("2024-03-10", 10.004);
    document("2024-03-11", 1000);  // after it
    document("2024-03-05", -100, {{"TotaalBedragInclBTW", -121}, {"CardStatus", 4}});
    document("2023-01-14", 1000);
    document("2023-01-15", 50);
    // Neither scheduled, nor draft, nor being created counts; a paid or reminded one does.
    document("2024-02-01", 7, {{"CardStatus", 5}});
    document("2024-02-01", 7, {{"CardStatus", 8}});
    // The document is a normal one until its handle stands in cardsindemaak. The left-out rows of
    // February carry 7 or 30, so the expected 3.0 can come from the document with status 10 alone.
    rij("cardsindemaak", {{"CardsHandle", document("2024-02-01", 7)}, {"Sessie", "s9"}, {"Begonnen", "2024-02-01"}});
    document("2024-02-02", 3, {{"CardStatus", 10}});
    document("2024-02-02", 30, {{"CardType", 1}});  // a quote

    Json a = rapport("rapport_omzet", "2024-01-15", "2024-03-10");
    EXPECT_EQ(a["vorigVan"], "2023-01-15");
    EXPECT_EQ(a["vorigTot"], "2023-03-10");
    const Json& m = a["maanden"];
    ASSERT_EQ(m.size(), 3u) << a;
    EXPECT_EQ(m[0]["maand"], "2024-01");
    EXPECT_EQ(m[0]["excl"], 100.0);
    EXPECT_EQ(m[0]["facturen"], 1);
    EXPECT_EQ(m[0]["vorigExcl"], 50.0);
    EXPECT_EQ(m[0]["vorigFacturen"], 1);
    EXPECT_EQ(m[1]["excl"], 3.0);
    EXPECT_EQ(m[1]["facturen"], 1);
    EXPECT_EQ(m[2]["maand"], "2024-03");
    EXPECT_EQ(m[2]["facturen"], 3);
    EXPECT_EQ(m[2]["credit"], 1);
    EXPECT_DOUBLE_EQ(m[2]["excl"].get<double>(), -79.99) << "-100 + 10.004 + 10.004, rounded once";
    EXPECT_EQ(m[2]["vorigFacturen"], 0);

    // The end on 9 March leaves the credit note as the one document of the month. Its VAT is the
    // difference of the two totals: -121 - -100 = -21.
    Json credit = rapport("rapport_omzet", "2024-03-01", "2024-03-09")["maanden"][0];
    EXPECT_EQ(credit["facturen"], 1);
    EXPECT_EQ(credit["credit"], 1);
    EXPECT_EQ(credit["excl"], -100.0);
    EXPECT_EQ(credit["btw"], -21.0);
    // A period of one day includes that day: 10.004 + 10.004 = 20.008 gives 20.01, where rounding
    // per invoice would give 20.00.
    EXPECT_EQ(rapport("rapport_omzet", "2024-03-10", "2024-03-10")["maanden"][0]["excl"], 20.01);

    // Months without a document still get a row, so an empty year has twelve.
    Json jaar = rapport("rapport_omzet", "2022-01-01", "2022-12-31")["maanden"];
    ASSERT_EQ(jaar.size(), 12u);
    EXPECT_EQ(jaar[11]["maand"], "2022-12");
    // January 1900 up to August 2066 is 166 × 12 + 8 = 2000 months, but the list stops at 1201
    // rows.
    EXPECT_EQ(rapport("rapport_omzet", "1900-01-01", "2066-08-31")["maanden"].size(), 1201u) << "2,000 months";
}

TEST_F(Omzet, OneFormOfTheInclusiveEndForEveryQuery) {
    // The stored date never has a time: the end is compared as text, so a day that does not
    // exist ends the period after the last real day before it.
    document("2024-02-29", 1);
    document("2024-03-01", 10);
    document("2024-03-02", 100);
    // As text "2024-02-31" sorts after "2024-02-29" and before "2024-03-01". The amounts 1, 10 and
    // 100 show which days were counted: 1.0 is 29 February alone, 11.0 would include 1 March.
    EXPECT_EQ(rapport("rapport_omzet", "2024-02-01", "2024-02-31")["maanden"][0]["excl"], 1.0);
    EXPECT_EQ(rapport("rapport_winst", "2024-02-01", "2024-02-31")["omzet"]["excl"], 1.0);
    EXPECT_EQ(rapport("rapport_klanten", "2024-02-01", "2024-02-31")["klanten"][0]["excl"], 1.0);

    // The same end in every other query of the period: the dashboard's figures, counters, list
    // and expenses, and the VAT return's invoices and expenses. A document or expense dated on
    // the end counts, one of the day after does not.
    uitgave("2024-02-29", 5);
    uitgave("2024-03-01", 50);
    struct Geval {
        const char* tot;
        int erin;  // the invoice and the expense of 29 February: in or out
    };
    // The number in erin serves as count and as factor: with 1 the turnover is 1.0 and the
    // expenses 5.0, with 0 both are zero and the document list is empty.
    for (const Geval g : {Geval{"2024-02-29", 1}, Geval{"2024-02-31", 1}, Geval{"2024-02-28", 0}}) {
        SCOPED_TRACE(g.tot);
        // Called directly, not through the dispatcher, so a failure arrives as an error value. The
        // assertion has to come before the first use of *d.
        auto d = dashboard_op(db(), {{"van", "2024-02-01"}, {"tot", g.tot}}, "2024-05-15");
        ASSERT_TRUE(d) << d.error();
        // The end is echoed as it was asked; 31 February is not turned into a real date.
        EXPECT_EQ((*d)["tot"], g.tot);
        EXPECT_EQ((*d)["omzet"]["periode"], 1.0 * g.erin);
        EXPECT_EQ((*d)["omzet"]["periodeAantal"], g.erin);
        EXPECT_EQ((*d)["tellers"]["alles"], g.erin);
        EXPECT_EQ((*d)["tellers"]["facturen"], g.erin);
        EXPECT_EQ((*d)["documenten"]["rows"].size(), static_cast<std::size_t>(g.erin));
        EXPECT_EQ((*d)["uitgaven"]["periode"], 5.0 * g.erin) << (*d)["uitgaven"];
        Json b = rapport("rapport_btw", "2024-02-01", g.tot);
        EXPECT_EQ(b["totaal"]["documenten"], g.erin) << b["totaal"];
        EXPECT_EQ(b["uitgaven"]["totaal"]["documenten"], g.erin) << b["uitgaven"];
    }
}

TEST_F(Omzet, CustomersByTurnoverThenLastYearThenName) {
    klant(2, "Zee");
    klant(3, "Appel");
    klant(4, "", {{"VolledigeNaam", ""}});
    // Three customers tie on 100 this year. The 5 of last year puts Bakker first; Appel and Zee
    // tie there too and fall back on the name. Customer 4 has the highest amount last year, 8, but
    // nothing this year, and so comes last.
    document("2024-05-01", 100, {{"KlantID", 2}});
    document("2024-05-01", 100, {{"KlantID", 3}});
    document("2024-05-02", 100, {{"KlantID", 1}});
    document("2023-05-01", 5, {{"KlantID", 1}});
    document("2023-05-01", 8, {{"KlantID", 4}});  // only last year
    Json k = rapport("rapport_klanten", "2024-01-01", "2024-12-31")["klanten"];
    ASSERT_EQ(k.size(), 4u) << k;
    EXPECT_EQ(k[0]["naam"], "Bakker") << "more last year";
    EXPECT_EQ(k[1]["naam"], "Appel");
    EXPECT_EQ(k[2]["naam"], "Zee");
    EXPECT_EQ(k[3]["id"], 4);
    EXPECT_EQ(k[3]["naam"], "") << "both names empty";
    EXPECT_EQ(k[3]["facturen"], 0);
    EXPECT_EQ(k[3]["vorigFacturen"], 1);
    EXPECT_EQ(k[3]["vorigExcl"], 8.0);
}

TEST_F(Omzet, ProductsFromTheLinesAndAdvanceInvoicesWithoutProduct) {
    rij("productgroepen", {{"ID", 201}, {"Naam", "Hout"}});
    rij("producten", {{"ProductID", 7}, {"ProductCode", "P7"}, {"Omschrijving", "Plank"}, {"Eenheid", "st"},
                      {"ProductGroepID", 201}});
    auto h = document("2024-04-01", 90, {{"KortingOpTotaalBedrag", 10}});
    // Writes one document line. The fixed columns are set after `meer` is passed in, so `meer` can
    // add columns but not replace these.
    auto regel = [&](std::int64_t doc, Json p, double aantal, double excl, Json meer = Json::object()) {
        meer["CardsHandle"] = doc;
        meer["SortOrder"] = 1;
        meer["ProductID"] = p;
        meer["Hoeveelheid"] = aantal;
        meer["TotaalPrijsExclBTW"] = excl;
        meer["KostPrijsExclBTW"] = 1;
        rij("cardlines", meer);
    };
    regel(h, 7, 1.23, 50);
    // The quantities of a product are added and rounded to three decimals: 1.23 + 0.00456 =
    // 1.23456 gives 1.235.
    regel(h, 7, 0.00456, 50);
    regel(h, 7, 99, 0, {{"IsTextRegel", 1}});
    regel(h, 7, 99, 999, {{"CardLineType", 1}});
    // A line without product joins the same row as the advance invoice: two invoices, quantity 2,
    // and 0 + 500 as amount. Its cost price stays 1.0 at quantity 2, so the line's cost price is
    // not multiplied by the quantity.
    regel(h, nullptr, 2, 0);
    document("2024-04-02", 500, {{"IsVoorschotNota", 1}});
    rij("producten", {{"ProductID", 8}, {"Omschrijving", "Oud"}});
    regel(document("2023-04-02", 40), 8, 1, 40);  // only last year

    Json a = rapport("rapport_producten", "2024-01-01", "2024-12-31");
    const Json& p = a["producten"];
    ASSERT_EQ(p.size(), 3u) << a;
    EXPECT_EQ(p[0]["id"], nullptr) << "500 of the advance invoice";
    EXPECT_EQ(p[0]["facturen"], 2);
    EXPECT_EQ(p[0]["excl"], 500.0);
    EXPECT_EQ(p[0]["aantal"], 2.0);
    EXPECT_EQ(p[0]["kostprijs"], 1.0);
    EXPECT_EQ(p[1]["id"], 7);
    EXPECT_EQ(p[1]["aantal"], 1.235);
    EXPECT_EQ(p[1]["excl"], 100.0);
    EXPECT_EQ(p[1]["facturen"], 1);
    EXPECT_EQ(p[1]["groep"], "Hout");
    EXPECT_EQ(p[1]["code"], "P7");
    EXPECT_EQ(p[2]["id"], 8);
    EXPECT_EQ(p[2]["naam"], "Oud");
    EXPECT_EQ(p[2]["facturen"], 0);
    EXPECT_EQ(p[2]["vorigExcl"], 40.0);
    // 90 + 500: the invoice total after discount, while product 7 keeps the 100 of its lines.
    EXPECT_EQ(a["factuurExcl"], 590.0) << "the discount lowers the total, not the product rows";
}

TEST_F(Omzet, ProfitAndLossPerCostCentre) {
    rij("kostenplaatsen", {{"ID", 101}, {"Omschrijving", "b-post"}});
    rij("kostenplaatsen", {{"ID", 102}, {"Omschrijving", "A-post"}});
    rij("kostenplaatsen", {{"ID", 103}, {"Omschrijving", "c-post"}});
    rij("kostenplaatsen", {{"ID", 104}, {"Omschrijving", "oud"}});
    uitgave("2024-02-01", 100, 21, {{"KostenplaatsID", 101}, {"IsBtwAftrekbaar", 0}});
    uitgave("2024-02-01", 100, 21, {{"KostenplaatsID", 102}});
    uitgave("2024-02-01", 10, 21, {{"KostenplaatsID", 103}}, {{"IsBetaald", 0}});
    uitgave("2024-02-01", 10, 0);
    uitgave("2023-02-01", 30, 0, {{"KostenplaatsID", 104}});
    bedrijf(2, "Ander");
    // The same cost centre in another company. If the company filter failed, b-post would cost
    // 1121 instead of 121.
    uitgave("2024-02-01", 1000, 0, {{"KostenplaatsID", 101}}, {{"CompanyID", 2}});
    document("2024-03-01", 200);
    document("2024-03-02", -50, {{"CardStatus", 4}});
    document("2023-03-02", 70);

    Json a = vraag("rapport_winst", {{"van", "2024-01-01"}, {"tot", "2024-12-31"}, {"bedrijf", 1}}, NL);
    EXPECT_EQ(a["omzet"], Json::parse(R"({"facturen":2,"excl":150.0,"vorigFacturen":1,"vorigExcl":70.0})"));
    const Json& k = a["kosten"];
    ASSERT_EQ(k.size(), 5u) << a;
    std::vector<Json> namen;
    for (const auto& r : k) namen.push_back(r["naam"]);
    // The order follows the name and not the amount: b-post costs more than A-post but comes
    // second. Expenses without a cost centre close the list, with an empty name and a null id.
    EXPECT_EQ(Json(namen), Json::parse(R"(["A-post", "b-post", "c-post", "oud", ""])"));
    EXPECT_EQ(k[1]["excl"], 100.0);
    EXPECT_EQ(k[1]["nietAftrekbaar"], 21.0);
    EXPECT_EQ(k[1]["kosten"], 121.0);
    EXPECT_EQ(k[0]["kosten"], 100.0) << "deductible VAT is no cost";
    EXPECT_EQ(k[2]["regels"], 1) << "unpaid counts";
    EXPECT_EQ(k[3]["regels"], 0);
    EXPECT_EQ(k[3]["kosten"], 0.0);
    EXPECT_EQ(k[3]["vorigKosten"], 30.0);
    EXPECT_EQ(k[4]["id"], nullptr);
}

}  // namespace
}  // namespace vz::test
