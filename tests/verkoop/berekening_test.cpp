// The totals engine on hand-made documents: roundings, grouping, document discount,
// deduction lines, advance scaling and the check of recorded totals.
#include "verkoop/berekening.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "kern/taal.h"

using namespace vz;

namespace {

// Builds a line from amounts that are passed in separately: incl_zk is not derived from pct, so a
// test can choose its own rounding. By default the line has no discount, is no deduction and has
// quantity 1. Cost prices are left for the caller to set.
RekenRegel regel(std::int64_t code, double pct, double excl_zk, double incl_zk, double korting = 0,
                 bool mindering = false, double q = 1) {
    RekenRegel r;
    r.code = code;
    r.pct = pct;
    r.excl_zk = excl_zk;
    r.incl_zk = incl_zk;
    r.korting = korting;
    r.mindering = mindering;
    r.hoeveelheid = q;
    return r;
}

}  // namespace

// The same input can differ by a cent between the rules: 0.235 becomes 0.23 as a sum and 0.24 as a
// line. Swapping centen and centen4 would therefore change totals. Negative halves go away from
// zero: -0.125 becomes -0.13 under both.
TEST(Afronding, ThreeRulesStayApart) {
    struct Geval {
        const char* wat;
        double uit, verwacht;
    };
    const Geval gevallen[] = {
        {"sum rule 0.235", centen(0.235), 0.23},
        {"line rule 0.235", centen4(0.235), 0.24},
        {"line rule -0.125", centen4(-0.125), -0.13},
        {"sum rule -0.125", centen(-0.125), -0.13},
        {"9.995 at 10 %", regelbedrag(9.995, 0.9), 9.00},
        {"line rule 1.005", centen4(1.005), 1.01},
        {"rond4 8.26446", rond4(10 / 1.21), 8.2645},
        {"rond4 -0.00005", rond4(-0.00005), -0.0001},
        {"sum rule 0", centen(0), 0},
        {"sum rule -0", centen(-0.0), 0},
        {"sum rule -0.004", centen(-0.004), 0},
        {"sum rule 0.285 (/0.01 gives 28.4999…)", centen(0.285), 0.28},
        {"line rule 0.285", centen4(0.285), 0.29},
    };
    for (const auto& g : gevallen) EXPECT_DOUBLE_EQ(g.uit, g.verwacht) << g.wat;
    // EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so the sign needs its own check; a negative
    // zero would be printed as -0.
    EXPECT_FALSE(std::signbit(centen(-0.0)));
    EXPECT_FALSE(std::signbit(centen(-0.004)));
    EXPECT_FALSE(std::signbit(centen4(-0.00001)));
}

// Converting a NaN or an out-of-range double to an integer is undefined in C++. verzadigd
// therefore maps NaN to 0 and clamps the rest to the limits of int64.
TEST(Afronding, SaturationAndNotANumber) {
    EXPECT_EQ(verzadigd(std::nan("")), 0);
    EXPECT_EQ(verzadigd(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(verzadigd(-1e300), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(regelbedrag(std::nan(""), 1), 0);
    EXPECT_GT(regelbedrag(1e300, 1), 9e14);  // the largest integer, /100 /100; no overflow
    EXPECT_LT(regelbedrag(-1e300, 1), -9e14);
    // The key is the rate times 100, rounded to an integer: 21.004 gives 2100.4 and so 2100, the
    // same group as 21.
    EXPECT_EQ(tariefsleutel(21), 2100);
    EXPECT_EQ(tariefsleutel(21.004), 2100);
    EXPECT_EQ(tariefsleutel(5.5), 550);
    EXPECT_EQ(tariefsleutel(0.125), 13);  // half away from zero
}

TEST(Totalen, GroupsByCodeThenRateKey) {
    RekenKop h;
    // The lines are deliberately out of order. Code 2 comes first here and last in the result, and
    // within code 1 key 900 precedes 2100.
    auto t = eindtotalen_berekenen(h, {regel(2, 21, 10, 12.10), regel(1, 21.004, 5, 6.05), regel(1, 21, 1, 1.21),
                                       regel(1, 9, 3, 3.27)});
    ASSERT_EQ(t.groepen.size(), 3u);
    EXPECT_EQ(t.groepen[0].code, 1);
    EXPECT_DOUBLE_EQ(t.groepen[0].pct, 9);
    EXPECT_EQ(t.groepen[1].code, 1);
    EXPECT_DOUBLE_EQ(t.groepen[1].pct, 21.004);  // the first line's rate
    EXPECT_EQ(t.groepen[1].aantal, 2);
    EXPECT_DOUBLE_EQ(t.groepen[1].excl, 6);
    EXPECT_EQ(t.groepen[2].code, 2);
    EXPECT_EQ(t.aantal, 4);
    EXPECT_DOUBLE_EQ(t.excl, 19);
    EXPECT_DOUBLE_EQ(t.incl, 22.63);
}

TEST(Totalen, GroupRateTakesFirstPositiveRate) {
    RekenKop h;
    // 0 and 0.004 share key 0; the group's rate becomes the first rate above 0.
    auto t = eindtotalen_berekenen(h, {regel(5, 0, 1, 1), regel(5, 0.004, 1, 1), regel(5, 0.002, 1, 1)});
    ASSERT_EQ(t.groepen.size(), 1u);
    // The third rate, 0.002, is positive too but comes later and does not replace 0.004.
    EXPECT_DOUBLE_EQ(t.groepen[0].pct, 0.004);
}

TEST(Totalen, VatPerGroupIsInclMinusExclOfTheLineSums) {
    RekenKop h;
    // Three lines of 0.02 excl. are 0.02 incl. each (0.0242): no VAT, although 0.06 × 1.21 = 0.07.
    auto t = eindtotalen_berekenen(h, {regel(1, 21, 0.02, 0.02), regel(1, 21, 0.02, 0.02), regel(1, 21, 0.02, 0.02)});
    ASSERT_EQ(t.groepen.size(), 1u);
    EXPECT_DOUBLE_EQ(t.groepen[0].excl, 0.06);
    EXPECT_DOUBLE_EQ(t.groepen[0].incl, 0.06);
    // Applying the rate to the group sum would give 0.0726, rounded 0.07, and so 0.01 VAT that
    // appears on none of the lines.
    EXPECT_EQ(btw_groep_json(t.groepen[0])["btw"].get<double>(), 0);
}

TEST(Totalen, DocumentDiscount) {
    struct Geval {
        const char* wat;
        double korting;
        bool bedrag, incl;
        double excl, inclv;
    };
    // one line: 100.00 excl., 121.00 incl. at 21 %
    const Geval gevallen[] = {
        {"none", 0, false, false, 100, 121},
        {"negative is none", -5, false, false, 100, 121},
        {"10 %", 10, false, false, 90, 108.9},
        {"10 % with lines incl. still on the excl. side", 10, false, true, 90, 108.9},
        {"150 % behaves as 100", 150, false, false, 0, 0},
        {"amount on excl. lines", 10, true, false, 90, 108.9},
        {"amount on incl. lines derives excl.", 12.10, true, true, 90, 108.9},
        {"amount above the total", 500, true, false, 0, 0},
    };
    // A percentage works the same whatever regels_incl says. An amount is first turned into a
    // share of the sum on the side the lines are kept in: 12.10 of 121 incl. is 10 %, so excl.
    // falls from 100 to 90. Shares above 100 % are capped, so a discount never turns the total
    // negative here.
    for (const auto& g : gevallen) {
        RekenKop h;
        h.korting = g.korting;
        h.korting_is_bedrag = g.bedrag;
        h.regels_incl = g.incl;
        auto t = eindtotalen_berekenen(h, {regel(1, 21, 100, 121)});
        EXPECT_DOUBLE_EQ(t.excl, g.excl) << g.wat;
        EXPECT_DOUBLE_EQ(t.incl, g.inclv) << g.wat;
        EXPECT_DOUBLE_EQ(t.excl_zk, 100) << g.wat;  // without discount
        EXPECT_DOUBLE_EQ(t.incl_zk, 121) << g.wat;
    }
}

// The lines cancel out, so the base is 50 - 50 = 0 and an amount of 10 has no share to be
// expressed in. The discount is dropped and the totals stay finite, while both lines are still
// counted.
TEST(Totalen, AmountDiscountOnAZeroBaseIsNoDiscount) {
    RekenKop h;
    h.korting = 10;
    h.korting_is_bedrag = true;
    auto t = eindtotalen_berekenen(h, {regel(1, 21, 50, 60.5), regel(1, 21, -50, -60.5)});
    EXPECT_DOUBLE_EQ(t.excl, 0);
    EXPECT_DOUBLE_EQ(t.excl_zk, 0);
    EXPECT_EQ(t.aantal, 2);
}

// Under reverse charge the incl. amounts handed in are replaced by the excl. ones, in the groups
// as well as in the line sums: 100 + 10 = 110, not 131.90.
TEST(Totalen, ReverseChargeZeroesVat) {
    RekenKop h;
    h.verlegd = true;
    auto t = eindtotalen_berekenen(h, {regel(1, 21, 100, 121), regel(1, 9, 10, 10.9)});
    for (const auto& g : t.groepen) {
        EXPECT_EQ(g.pct, 0);
        EXPECT_EQ(g.incl, g.excl);
        EXPECT_EQ(g.incl_zk, g.excl_zk);
    }
    EXPECT_DOUBLE_EQ(t.incl, 110);
    EXPECT_DOUBLE_EQ(t.regelsom_excl, 110);
    EXPECT_DOUBLE_EQ(t.regelsom_incl, 110);
    // a VAT group of code 1 with its rate zeroed is labelled "unknown"
    met_taal(NL, [&] { EXPECT_EQ(btw_soort_tekst(t.groepen[0].code, t.groepen[0].pct), "Btw onbekend"); });
}

// The discount applies to the ordinary line alone: 2000 × 0.9 - 1000 = 800. Discounting the
// deduction as well would give 900 and so take off less than the amount given.
TEST(Totalen, DeductionEscapesTheDocumentDiscount) {
    RekenKop h;
    h.korting = 10;
    auto t = eindtotalen_berekenen(h, {regel(1, 21, 2000, 2420), regel(1, 21, -1000, -1210, 0, true)});
    ASSERT_EQ(t.groepen.size(), 1u);
    EXPECT_DOUBLE_EQ(t.groepen[0].excl, 800);
    EXPECT_DOUBLE_EQ(t.groepen[0].incl, 968);
    EXPECT_EQ(t.groepen[0].aantal, 2);
    EXPECT_DOUBLE_EQ(t.excl, 800);
    EXPECT_DOUBLE_EQ(t.regelsom_excl, 1000);  // both lines without discount
    // a deduction of a rate the document lacks makes its own group
    auto t2 = eindtotalen_berekenen(h, {regel(1, 21, 2000, 2420), regel(2, 9, -100, -109, 0, true)});
    ASSERT_EQ(t2.groepen.size(), 2u);
    // Still -100 and not -90: the exemption also holds for a deduction that stands alone in its
    // group.
    EXPECT_DOUBLE_EQ(t2.groepen[1].excl, -100);
    EXPECT_DOUBLE_EQ(t2.groepen[1].pct, 9);
}

TEST(Totalen, AdvancePercentage) {
    RekenKop h;
    h.voorschotnota = true;
    h.voorschot_waarde = 30;
    auto t = eindtotalen_berekenen(h, {regel(1, 21, 1000, 1210)});
    EXPECT_DOUBLE_EQ(t.excl, 300);
    EXPECT_DOUBLE_EQ(t.incl, 363);
    // The _zk totals keep describing the whole document, before the advance is taken.
    EXPECT_DOUBLE_EQ(t.excl_zk, 1000);  // not scaled
}

// Scaling needs a percentage strictly between 0 and 100, or an amount below the base. At or beyond
// these bounds the document keeps its full totals, so an advance cannot exceed the document. The
// base is the excl. sum of 1000 here, as regels_incl is not set.
TEST(Totalen, AdvanceLeftUnscaled) {
    struct Geval {
        const char* wat;
        double waarde;
        bool bedrag;
    };
    const Geval gevallen[] = {{"zero", 0, false}, {"100 %", 100, false}, {"120 %", 120, false},
                              {"amount equal to the base", 1000, true}, {"amount above", 5000, true}};
    for (const auto& g : gevallen) {
        RekenKop h;
        h.voorschotnota = true;
        h.voorschot_waarde = g.waarde;
        h.voorschot_is_bedrag = g.bedrag;
        auto t = eindtotalen_berekenen(h, {regel(1, 21, 1000, 1210)});
        EXPECT_DOUBLE_EQ(t.excl, 1000) << g.wat;
        EXPECT_DOUBLE_EQ(t.incl, 1210) << g.wat;
    }
}

// Rounding each group by itself gives 145.78 + 144.94 + 72.29 = 363.01, a cent more than the
// advance asked for. The largest group gives up that cent and becomes 145.77, so that the total is
// exactly 363.00.
TEST(Totalen, AdvanceAmountResidueLandsOnTheLargestGroup) {
    RekenKop h;
    h.voorschotnota = true;
    h.voorschot_is_bedrag = true;
    h.voorschot_waarde = 363;
    // Makes 363 an amount incl. VAT, measured against the incl. sum of 1004.34.
    h.regels_incl = true;
    std::vector<RekenRegel> regels{regel(1, 21, 333.33, 403.33), regel(2, 9, 367.90, 401.01), regel(4, 6, 188.68, 200)};
    auto t = eindtotalen_berekenen(h, regels);
    EXPECT_DOUBLE_EQ(t.incl, 363.00);
    const double A = 363 / (403.33 + 401.01 + 200);
    // the smaller groups are plainly scaled; the largest (403.33) absorbs the residue
    EXPECT_DOUBLE_EQ(t.groepen[1].incl, centen(401.01 * A));
    EXPECT_DOUBLE_EQ(t.groepen[2].incl, centen(200 * A));
    EXPECT_DOUBLE_EQ(t.groepen[2].excl, centen(t.groepen[2].incl / 1.06));
    // Excl. is derived after the cent has been moved: 145.77 / 1.21 gives 120.47, whereas the
    // uncorrected 145.78 would give 120.48.
    EXPECT_DOUBLE_EQ(t.groepen[0].excl, centen(t.groepen[0].incl / 1.21));
    EXPECT_DOUBLE_EQ(t.groepen[0].incl, centen(403.33 * A) - 0.01);
}

// The advance comes with its own header and lines and is worked out by itself before it is
// subtracted: 30 % of 1000 is 300, which leaves 700, and 1210 - 363 = 847. Its lines do not add to
// the line counts.
TEST(Totalen, OlderFinalInvoiceDeductsItsAdvance) {
    RekenKop h, v;
    v.voorschotnota = true;
    v.voorschot_waarde = 30;
    auto t = eindtotalen_berekenen(h, {regel(1, 21, 1000, 1210)},
                                   std::pair{v, std::vector<RekenRegel>{regel(1, 21, 1000, 1210), regel(2, 9, 100, 109)}});
    ASSERT_EQ(t.groepen.size(), 2u);
    EXPECT_DOUBLE_EQ(t.groepen[0].excl, 700);
    EXPECT_DOUBLE_EQ(t.groepen[0].incl, 847);
    EXPECT_EQ(t.groepen[1].aantal, 0);  // the group the final invoice lacks
    EXPECT_DOUBLE_EQ(t.groepen[1].excl, -30);
    EXPECT_DOUBLE_EQ(t.groepen[1].incl, -32.7);
    EXPECT_EQ(t.aantal, 1);
}

// The sign of a cost price follows the quantity, not the stored value. With quantity -1 both the
// stored 3 and the stored -3.63 lower the total, giving 1.01 excl. and 1.22 incl.
TEST(Totalen, CostPricesOfNegativeQuantitiesCountNegative) {
    RekenKop h;
    auto r1 = regel(1, 21, 10, 12.1);
    r1.kost_excl = 4.006;
    r1.kost_incl = 4.846;
    auto r2 = regel(1, 21, -10, -12.1, 0, false, -1);
    r2.kost_excl = 3;  // stored positive on a credit line
    r2.kost_incl = -3.63;
    auto t = eindtotalen_berekenen(h, {r1, r2});
    EXPECT_DOUBLE_EQ(t.kost_excl, 4.01 - 3);
    EXPECT_DOUBLE_EQ(t.kost_incl, 4.85 - 3.63);
}

TEST(Totalen, NoLinesGiveZero) {
    RekenKop h;
    h.korting = 10;
    auto t = eindtotalen_berekenen(h, {});
    EXPECT_EQ(t.aantal, 0);
    EXPECT_TRUE(t.groepen.empty());
    EXPECT_EQ(t.excl, 0);
}

TEST(Vergelijken, FourCases) {
    struct Geval {
        // In pairs of excl. and incl.: the recorded totals, the newly computed ones and the older
        // sums.
        double rx, ri, cx, ci, ox, oi;
        const char* verwacht;
    };
    // A difference of one cent from the computed totals still passes, two cents do not, and both
    // amounts must fit: 100.02 fails although 121 is exact. Next come the older sums, and totals
    // with the sign reversed: -100 recorded against 100 computed counts as the older method.
    const Geval gevallen[] = {
        {100, 121, 100, 121.01, 0, 0, "klopt"},
        {100, 121, 100, 121.05, 100, 121, "oudeRekenwijze"},
        {-100, -121, 100, 121, 0, 0, "oudeRekenwijze"},
        {100, 121, 100, 121.05, 100, 121.05, "anders"},
        // recorded totals are rounded first: 100.004 counts as 100.00
        {100.004, 121.004, 100.01, 121.01, 0, 0, "klopt"},
        // older sums rounded first too
        {99.99, 120.99, 0, 0, 99.994, 120.994, "oudeRekenwijze"},
        // a credit note stored with the sign of the older sums reversed
        {-50, -60.5, 0, 0, 50, 60.5, "oudeRekenwijze"},
        {100, 121, 100.02, 121, 0, 0, "anders"},
    };
    // Compared as text: GCC 12 at -O3 takes a Json against a const char* for an access out of
    // bounds (-Warray-bounds, a false alarm that -Werror would stop the Release build on).
    for (const auto& g : gevallen)
        EXPECT_EQ(controle_uitkomst_serialiseren(totalen_vergelijken(g.rx, g.ri, g.cx, g.ci, g.ox, g.oi)).dump(),
                  Json(g.verwacht).dump())
            << g.rx << " " << g.ri << " / " << g.cx << " " << g.ci;
}

// Code 1 is labelled with its rate, with a decimal comma even in English. The other codes listed
// here have a fixed text, and code 7 keeps it although its rate is 21.
TEST(Labels, CodesAndRates) {
    struct Geval {
        std::int64_t code;
        double pct;
        Taal taal;
        const char* verwacht;
    };
    const Geval gevallen[] = {
        {1, 21, NL, "21 %"},     {1, 5.5, EN, "5,5 %"},         {6, 0, NL, "Btw verlegd"},
        {15, 0, DE, "Steuerschuldumkehr (DE)"}, {8, 0, EN, "Intra-EU supply"}, {0, 0, NL, "Geen btw"},
        {0, 0, EN, "No VAT"},    {-1, 0, DE, "MwSt. unbekannt"}, {11, 0, NL, "Privé"},
        {7, 21, NL, "Btw verlegd (BE)"},
    };
    // btw_soort_tekst takes no language argument; it uses the one met_taal sets around the
    // callback, so the call has to stay inside the lambda.
    for (const auto& g : gevallen) met_taal(g.taal, [&] { EXPECT_EQ(btw_soort_tekst(g.code, g.pct), g.verwacht); });
}
