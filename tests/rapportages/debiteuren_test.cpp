// The receivables as at a day and the payments of a period.
#include <gtest/gtest.h>

#include "rapportages/debiteuren.h"
#include "rapportframe.h"

namespace vz::test {
namespace {

// Checks two reports against rows that each test writes itself: open invoices as at a fixed day,
// and payments within a period. The constructor adds the company and two customers before each
// test body, so documents can refer to customer 1 or 2. The first test calls the operation
// directly through the helper, the second goes by report name through vraag.
struct Debiteuren : ::testing::Test, RapportFrame {
    Debiteuren() {
        bedrijf(1, "Eigen");
        klant(1, "de Vries");
        klant(2, "Bakker");
    }
    // The day is passed in as 2024-05-15, so the day counts don't shift with the clock. An error
    // comes back as a plain Json string, which lets a test compare its text.
    Json debiteuren(Json args = {{"van", "2024-01-01"}, {"tot", "2024-12-31"}}) {
        auto a = rapport_debiteuren_op(db(), args, "2024-05-15");
        return a ? *a : Json(a.error());
    }
};

TEST_F(Debiteuren, OpenInvoicesWithTheirDaysPastDue) {
    auto morgen = document("2024-05-01", 100, {{"VervalDatum", "2024-05-16"}, {"FullCardID", "F-1"}});
    auto vandaag = document("2024-05-01", 100, {{"VervalDatum", "2024-05-15"}, {"KlantID", 2}});
    auto oud = document("2024-04-14", 100, {{"KlantID", 2}, {"CardStatus", 17}});  // no due date
    document("2024-05-01", 100, {{"CardStatus", 5}});                           // scheduled
    auto betaald = document("2024-05-01", 100);
    // Pays the full 121 (100 plus 21), so nothing stays open and the invoice drops out of the
    // list.
    betaling(betaald, 121, "2024-05-02");
    document("2024-05-01", 100, {{"CardStatus", 10}, {"CompanyID", nullptr}});  // reminded; the one company's

    Json a = debiteuren();
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["peildatum"], "2024-05-15");
    const Json& d = a["documenten"];
    ASSERT_EQ(d.size(), 4u) << a;
    EXPECT_EQ(d[0]["klant"], "Bakker") << "before de Vries, without regard to case";
    // Entered after vandaag yet listed first, so order of entry doesn't decide here.
    EXPECT_EQ(d[0]["cardsHandle"], oud);
    EXPECT_EQ(d[0]["verval"], "2024-04-14");
    // Without a due date the document's own date counts: 14 April to 15 May is 16 + 15 = 31 days.
    EXPECT_EQ(d[0]["dagen"], 31);
    EXPECT_EQ(d[0]["nietInbaar"], true);
    EXPECT_EQ(d[0]["status"], 17);
    EXPECT_EQ(d[1]["cardsHandle"], vandaag);
    EXPECT_EQ(d[1]["dagen"], 0);
    EXPECT_EQ(d[1]["nummer"], waarde("SELECT CardID FROM cards WHERE CardsHandle = " + std::to_string(vandaag)))
        << "the number when none was given";
    EXPECT_EQ(d[2]["cardsHandle"], morgen);
    EXPECT_EQ(d[2]["dagen"], -1);
    EXPECT_EQ(d[2]["nummer"], "F-1");
    EXPECT_EQ(d[2]["open"], 121.0);
    EXPECT_EQ(d[3]["status"], 10);
    EXPECT_EQ(d[3]["nietInbaar"], false);

    EXPECT_EQ(debiteuren({{"van", "2030-01-01"}, {"tot", "2030-01-02"}})["documenten"], d) << "the period plays no part";
    // Though the period doesn't filter, it must still be well formed: a month and day without
    // leading zeros are refused.
    EXPECT_EQ(debiteuren({{"van", "2030-1-1"}, {"tot", "2030-01-02"}}), Json("Kies een periode."));
}

TEST_F(Debiteuren, PaymentsOfThePeriodAndThoseWithoutDate) {
    auto f = document("2024-03-01", 100, {{"FullCardID", "F-9"}});
    auto c = document("2024-03-02", -20, {{"CardStatus", 4}});
    betaling(f, 10, "2024-03-05", {{"BedragVoldaanVia", " Bank "}});
    betaling(f, 20, "2024-03-04");
    betaling(f, 30, "2024-03-04");
    // Settles the credit note in full: 20 plus 21% is 24.2.
    betaling(f, 24.2, "2024-03-06", {{"CreditCardsHandle", c}});
    betaling(f, 5, nullptr);
    betaling(f, 6, nullptr, {{"CreditCardsHandle", c}});  // a settlement without date: nowhere
    betaling(f, 99, "2024-04-01");
    sql("DELETE FROM betaalwijzen");
    rij("betaalwijzen", {{"Naam", "bank"}});
    rij("betaalwijzen", {{"Naam", "Zwart"}, {"IsStandaard", 1}});
    rij("betaalwijzen", {{"Naam", "Amex"}});

    Json a = vraag("rapport_betalingen", {{"van", "2024-03-01"}, {"tot", "2024-03-31"}}, NL);
    ASSERT_TRUE(a.is_object()) << a;
    const Json& b = a["betalingen"];
    ASSERT_EQ(b.size(), 4u) << a;
    EXPECT_EQ(b[0]["bedrag"], 20.0) << "same day in the order of entry";
    EXPECT_EQ(b[1]["bedrag"], 30.0);
    // The spaces around the entered text are gone, but its capital stays, although the table
    // spells it "bank".
    EXPECT_EQ(b[2]["via"], "Bank");
    EXPECT_EQ(b[2]["nummer"], "F-9");
    EXPECT_EQ(b[2]["klant"], "de Vries");
    EXPECT_EQ(b[2]["verrekend"], false);
    EXPECT_EQ(b[3]["verrekend"], true);
    EXPECT_EQ(b[3]["bedrag"], 24.2);
    // Only the 5 counts; the undated settlement of 6 would have made this 2 and 11.
    EXPECT_EQ(a["zonderDatum"], Json::parse(R"({"aantal":1,"bedrag":5.0})"));
    // The default method leads, though by name it would come last.
    EXPECT_EQ(a["betaalwijzen"], Json::parse(R"(["Zwart","Amex","bank"])"));
}

}  // namespace
}  // namespace vz::test
