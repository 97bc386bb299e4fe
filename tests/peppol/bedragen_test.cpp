// The amounts of the written e-invoice: sign, subtotals, allowances, rounding and refusal.
#include <gtest/gtest.h>

#include "hulp.h"

namespace vz::test {
namespace {

TEST(UblBedragen, NegatiefOpgeslagenTotaalDraaitHetTekenOm) {
    UblDb u;
    u.factuur(1, {{"TotaalBedragInclBTW", -121.00}});
    u.regel(1, 100, 21);
    auto b = u.maak(1);
    ASSERT_TRUE(b) << b.error();
    Doc d(b->xml);
    EXPECT_EQ(d["/Invoice/cac:TaxTotal/cac:TaxSubtotal/cbc:TaxableAmount"], "-100.00");
    EXPECT_EQ(d["/Invoice/cac:TaxTotal/cac:TaxSubtotal/cbc:TaxAmount"], "-21.00");
    EXPECT_EQ(d["/Invoice/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:ID"], "S");
    EXPECT_EQ(d["/Invoice/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:Percent"], "21");
    EXPECT_EQ(d["/Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount"], "-121.00");
    EXPECT_EQ(d["/Invoice/cac:InvoiceLine/cbc:InvoicedQuantity"], "-1");
    EXPECT_EQ(d["/Invoice/cac:InvoiceLine/cac:Price/cbc:PriceAmount"], "100");
    // A payable amount that is not positive and a due date: terms of 14 days still stand.
    EXPECT_EQ(d["/Invoice/cac:PaymentTerms/cbc:Note"], "Betalen binnen 14 dagen");
}

TEST(UblBedragen, AfrondingTotVijfCentEnWeigeringDaarboven) {
    UblDb u;
    u.factuur(1);
    u.regel(1, 100, 21);
    u.totalen_zetten(1, 0.03);
    auto b = u.maak(1);
    ASSERT_TRUE(b) << b.error();
    Doc d(b->xml);
    EXPECT_EQ(d["/Invoice/cac:LegalMonetaryTotal/cbc:PayableRoundingAmount"], "0.03");
    EXPECT_EQ(d["/Invoice/cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount"], "121.00");
    EXPECT_EQ(d["/Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount"], "121.03");

    u.factuur(2);
    u.regel(2, 100, 21);
    u.totalen_zetten(2, 0.06);
    auto w = u.maak(2);
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error(),
              "Het totaal van deze factuur (€ 121,06) volgt niet uit de regels en de btw (€ 121,00). Een e-factuur met "
              "een ander bedrag dan de factuur kan niet; crediteer de factuur en maak een nieuwe.");
    EXPECT_TRUE(u.maak(2, EN).error().starts_with("The total of this invoice (€ 121,06) does not follow"));
}

TEST(UblBedragen, DocumentkortingWordtEenKorting) {
    UblDb u;
    u.factuur(1, {{"KortingOpTotaalBedrag", 10}, {"KortingOpTotaalBedragType", 0}});
    u.regel(1, 100, 21);
    u.totalen_zetten(1);
    auto b = u.maak(1);
    ASSERT_TRUE(b) << b.error();
    Doc d(b->xml);
    EXPECT_EQ(d.aantal("/Invoice/cac:AllowanceCharge"), 1u);
    EXPECT_EQ(d["/Invoice/cac:AllowanceCharge/cbc:ChargeIndicator"], "false");
    EXPECT_EQ(d["/Invoice/cac:AllowanceCharge/cbc:AllowanceChargeReason"], "Korting");
    EXPECT_EQ(d["/Invoice/cac:AllowanceCharge/cbc:Amount"], "10.00");
    EXPECT_EQ(d["/Invoice/cac:AllowanceCharge/cac:TaxCategory/cbc:ID"], "S");
    EXPECT_EQ(d["/Invoice/cac:AllowanceCharge/cac:TaxCategory/cbc:Percent"], "21");
    EXPECT_EQ(d["/Invoice/cac:TaxTotal/cac:TaxSubtotal/cbc:TaxableAmount"], "90.00");
    EXPECT_EQ(d["/Invoice/cac:LegalMonetaryTotal/cbc:LineExtensionAmount"], "100.00");
    EXPECT_EQ(d["/Invoice/cac:LegalMonetaryTotal/cbc:AllowanceTotalAmount"], "10.00");
    EXPECT_EQ(d["/Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount"], "108.90");
    EXPECT_EQ(d.aantal("/Invoice/cac:LegalMonetaryTotal/cbc:ChargeTotalAmount"), 0u);
}

// Line amounts whose stored totals are off by two cents from their own sum: the totals
// engine sums the amounts without discount, the line sum the rounded amounts.
TEST(UblBedragen, KleinVerschilHeetAfrondingZonderKortingEnKortingMet) {
    UblDb u;
    for (std::int64_t h : {1, 2}) {
        const bool korting = h == 2;
        u.factuur(h, {{"KortingOpTotaalBedrag", korting ? 0.0001 : 0.0}});
        u.regel(h, 100.02, 21, 1, "Werk", 1, {{"TotaalPrijsExclBTWzonderKorting", 100}, {"TotaalPrijsInclBTWzonderKorting", 121}});
        u.totalen_zetten(h);
        auto b = u.maak(h);
        ASSERT_TRUE(b) << b.error();
        Doc d(b->xml);
        EXPECT_EQ(d["/Invoice/cac:AllowanceCharge/cbc:AllowanceChargeReason"], korting ? "Korting" : "Afronding");
        EXPECT_EQ(d["/Invoice/cac:AllowanceCharge/cbc:Amount"], "0.02");
    }
}

TEST(UblBedragen, VerlegdGeeftEenAeSubtotaal) {
    UblDb u;
    u.factuur(1, {{"IsBtwVerlegd", 1}});
    u.regel(1, 100, 21);
    u.regel(1, 50, 9);
    u.totalen_zetten(1);
    auto b = u.maak(1);
    ASSERT_TRUE(b) << b.error();
    Doc d(b->xml);
    EXPECT_EQ(d.aantal("/Invoice/cac:TaxTotal/cac:TaxSubtotal"), 1u);
    EXPECT_EQ(d["/Invoice/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:ID"], "AE");
    EXPECT_EQ(d["/Invoice/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:Percent"], "0");
    EXPECT_EQ(d["/Invoice/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:TaxExemptionReasonCode"], "VATEX-EU-AE");
    EXPECT_EQ(d["/Invoice/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:TaxExemptionReason"], "Reverse charge");
    EXPECT_EQ(d["/Invoice/cac:TaxTotal/cbc:TaxAmount"], "0.00");
    EXPECT_EQ(d["/Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount"], "150.00");
}

TEST(UblBedragen, VrijgesteldGeeftEOokInHetEngels) {
    UblDb u;
    u.sql("UPDATE company SET IsVrijgesteldVanBTW = 1");
    u.factuur(1, {{"LanguageID", 2}});
    u.regel(1, 100, 21);
    u.totalen_zetten(1);
    auto b = u.maak(1, EN);
    ASSERT_TRUE(b) << b.error();
    Doc d(b->xml);
    EXPECT_EQ(d["/Invoice/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:ID"], "E");
    EXPECT_EQ(d.aantal("/Invoice/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:TaxExemptionReasonCode"), 0u);
    EXPECT_EQ(d["/Invoice/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:TaxExemptionReason"], "Vrijgesteld van btw");
}

TEST(UblBedragen, SubtotalenInDeVolgordeVanDeRegels) {
    UblDb u;
    u.factuur(1);
    u.regel(1, 100, 21);
    u.regel(1, 40, 9);
    u.regel(1, 30, 0, 1, "Levering", 8);
    u.regel(1, 10, 21);
    u.totalen_zetten(1);
    auto b = u.maak(1);
    ASSERT_TRUE(b) << b.error();
    Doc d(b->xml);
    auto subs = d.d.select_nodes("/Invoice/cac:TaxTotal/cac:TaxSubtotal");
    ASSERT_EQ(subs.size(), 3u);
    std::vector<std::string> cats;
    for (auto& s : subs)
        cats.push_back(std::string(s.node().child("cac:TaxCategory").child_value("cbc:ID")) + " " +
                       s.node().child("cac:TaxCategory").child_value("cbc:Percent") + " " +
                       s.node().child_value("cbc:TaxableAmount"));
    EXPECT_EQ(cats, (std::vector<std::string>{"S 21 110.00", "S 9 40.00", "K 0 30.00"}));
    EXPECT_EQ(d["/Invoice/cac:Delivery/cac:DeliveryLocation/cac:Address/cac:Country/cbc:IdentificationCode"], "NL");
    EXPECT_EQ(d["/Invoice/cac:TaxTotal/cbc:TaxAmount"], "26.70");
}

}  // namespace
}  // namespace vz::test
