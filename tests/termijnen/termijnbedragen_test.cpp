// Amounts of one instalment over the VAT groups, and the small number texts.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "termijnen/termijnbedragen.h"

namespace vz {
namespace {

// Checks the arithmetic of instalments without a database: rows and documents are built in memory
// and passed to the functions directly. Most amounts rest on one quote of 1500.00 excl. and
// 1755.00 incl. over two VAT groups. First comes the split of one instalment over the groups, then
// the amounts of a whole schedule, then what is built on those: whether a row may be invoiced, its
// name and its line in the overview for the customer. Texts are compared inside a chosen language,
// because the functions take it from their surroundings.
BtwGroep groep(std::int64_t code, double pct, double excl, double incl) {
    BtwGroep g;
    g.code = code;
    g.pct = pct;
    g.excl = excl;
    g.incl = incl;
    return g;
}

// 1 000.00 at 21 % and 500.00 at 9 %.
const std::vector<BtwGroep> OFFERTE{groep(1, 21, 1000, 1210), groep(2, 9, 500, 545)};

// The member pointer lets one loop add either side. The sum is rounded because adding cents as
// doubles can leave a tiny remainder.
double som(const std::vector<TermijnDeel>& d, double TermijnDeel::*veld) {
    double s = 0;
    for (const auto& x : d) s += x.*veld;
    return centen(s);
}

TEST(TermijnSplitsen, VoorbeeldenVanDeOfferte) {
    auto pct = termijn_splitsen(OFFERTE, "percentage", 30, false, false, false);
    ASSERT_EQ(pct.size(), 2u);
    EXPECT_DOUBLE_EQ(pct[0].excl, 300);
    EXPECT_DOUBLE_EQ(pct[0].incl, 363);
    EXPECT_DOUBLE_EQ(pct[1].excl, 150);
    EXPECT_DOUBLE_EQ(pct[1].incl, 163.5);
    EXPECT_DOUBLE_EQ(som(pct, &TermijnDeel::excl), 450);
    EXPECT_DOUBLE_EQ(som(pct, &TermijnDeel::incl), 526.5);

    // The incl. sides set the shares: 1000 * 1210 / 1755 = 689.46 and 1000 * 545 / 1755 = 310.54.
    auto vast = termijn_splitsen(OFFERTE, "bedrag", 1000, true, false, false);
    ASSERT_EQ(vast.size(), 2u);
    EXPECT_DOUBLE_EQ(vast[0].bedrag, 689.46);
    EXPECT_DOUBLE_EQ(vast[1].bedrag, 310.54);
    EXPECT_DOUBLE_EQ(vast[0].incl, 689.46);
    EXPECT_DOUBLE_EQ(vast[1].incl, 310.54);
    EXPECT_TRUE(vast[0].bedrag_incl);
    EXPECT_EQ(vast[1].btw_code, 2);
    EXPECT_DOUBLE_EQ(vast[1].tarief, 9);
}

TEST(TermijnSplitsen, Randgevallen) {
    // A cent left after rounding goes to the largest part; on a tie the later one.
    const std::vector<BtwGroep> drie{groep(1, 21, 100, 121), groep(2, 21, 100, 121), groep(3, 21, 100, 121)};
    auto d = termijn_splitsen(drie, "bedrag", 100, false, false, false);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_DOUBLE_EQ(d[0].bedrag, 33.33);
    EXPECT_DOUBLE_EQ(d[1].bedrag, 33.33);
    EXPECT_DOUBLE_EQ(d[2].bedrag, 33.34);
    // VAT is worked out on the part that got the extra cent: 33.34 * 1.21 = 40.3414, so 40.34.
    EXPECT_DOUBLE_EQ(d[2].incl, 40.34);

    // Zero groups are left out; all zero places no amount.
    const std::vector<BtwGroep> met_nul{groep(1, 21, 0, 0), groep(2, 9, 500, 545)};
    EXPECT_EQ(termijn_splitsen(met_nul, "percentage", 10, false, false, false).size(), 1u);
    // 0.004 is less than half a cent and counts as zero, so no group is left to carry the 10.
    EXPECT_TRUE(termijn_splitsen({groep(1, 21, 0.004, 0.004)}, "bedrag", 10, false, false, false).empty());
    // A rest has no split of its own here; it follows from the total and the other rows.
    EXPECT_TRUE(termijn_splitsen(OFFERTE, "rest", 10, false, false, false).empty());

    // Without VAT the excl. side counts even when incl. is asked, and no VAT is added.
    const std::vector<BtwGroep> verlegd{groep(6, 0, 1000, 1000)};
    auto z = termijn_splitsen(verlegd, "bedrag", 250, true, true, true);
    ASSERT_EQ(z.size(), 1u);
    EXPECT_DOUBLE_EQ(z[0].excl, 250);
    EXPECT_DOUBLE_EQ(z[0].incl, 250);
    EXPECT_FALSE(z[0].bedrag_incl);

    // A percentage on a document shown incl. VAT takes the incl. side.
    auto incl = termijn_splitsen({groep(1, 21, 99.99, 120.99)}, "percentage", 50, false, true, false);
    ASSERT_EQ(incl.size(), 1u);
    // Half of 120.99 is 60.495, rounded up to 60.50. The excl. side would have given 50.00.
    EXPECT_DOUBLE_EQ(incl[0].bedrag, 60.5);
    EXPECT_TRUE(incl[0].bedrag_incl);
}

// The id is set equal to the position, so rows in one list need different positions to have
// different ids. No invoice is attached.
TermijnRij rij(std::string soort, std::optional<double> waarde, std::int64_t volgorde = 1, bool incl = false) {
    TermijnRij r;
    r.termijn_id = volgorde;
    r.volgorde = volgorde;
    r.soort = std::move(soort);
    r.waarde = waarde;
    r.incl_btw = incl;
    return r;
}

TermijnDocument offerte() {
    TermijnDocument d;
    d.card_type = 1;
    // The totals below must stay the sums of these groups (1000 + 500 and 1210 + 545), since the
    // rest is taken from the totals and a percentage from the groups.
    d.totalen.groepen = OFFERTE;
    d.totalen.excl = 1500;
    d.totalen.incl = 1755;
    return d;
}

TEST(TermijnBedragen, RestIsTotaalMinDeAnderen) {
    auto d = offerte();
    auto b = termijnbedragen_berekenen(d, {rij("percentage", 30, 1), rij("rest", std::nullopt, 2)});
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0], (Bedragpaar{450, 526.5}));
    // 1500 - 450 = 1050 and 1755 - 526.50 = 1228.50.
    EXPECT_EQ(b[1], (Bedragpaar{1050, 1228.5}));

    // 666.67 at 21 % and 333.33 at 9 %. A fixed amount on a quote is excl. VAT unless the row says incl.; on an invoice always incl.
    EXPECT_EQ(termijnbedrag(rij("bedrag", 1000, 1, false), d), (Bedragpaar{1000, 1170}));
    EXPECT_EQ(termijnbedrag(rij("bedrag", 1000, 1, true), d).second, 1000);
    // From here on the document is an invoice, so the same row with incl. off now counts as 1000
    // incl.
    d.card_type = 0;
    EXPECT_EQ(termijnbedrag(rij("bedrag", 1000, 1, false), d).second, 1000);

    // A finally invoiced row is worth its invoice; one being created is computed again.
    auto r = rij("percentage", 30);
    // The invoice holds 400 and 484, unlike the computed 450, so the result shows which source was
    // used.
    r.factuur = TermijnFactuur{7, "F7", "", 3, 400, 484, 0, false};
    EXPECT_EQ(termijnbedrag(r, d), (Bedragpaar{400, 484}));
    r.factuur->in_de_maak = true;
    EXPECT_EQ(termijnbedrag(r, d).first, 450);
    r.factuur->in_de_maak = false;
    // Status 4 is a credited invoice: it no longer fixes the amount, and the 30 % is computed
    // again.
    r.factuur->status = 4;
    EXPECT_EQ(termijnbedrag(r, d).first, 450);
}

TEST(TermijnFactureerbaar, Redenen) {
    auto d = offerte();
    // The second row rounds to zero, which gives the reason for index 1. The rest at index 2 waits
    // for the first row.
    std::vector<TermijnRij> rijen{rij("percentage", 30, 1), rij("bedrag", 0.001, 2), rij("rest", std::nullopt, 3)};
    // Blanks count as no description, so the message falls back on "Termijn 1".
    rijen[0].omschrijving = "  ";
    auto b = termijnbedragen_berekenen(d, rijen);
    met_taal(NL, [&] {
        EXPECT_EQ(termijn_factureerbaar(1, false, rijen, b, 0), std::nullopt);
        EXPECT_EQ(termijn_factureerbaar(1, false, rijen, b, 1), "Deze termijn is € 0: er is niets te factureren.");
        EXPECT_EQ(termijn_factureerbaar(1, false, rijen, b, 2),
                  "Factureer eerst Termijn 1; de eindnota trekt alle andere termijnen af.");
        EXPECT_EQ(termijn_factureerbaar(1, true, rijen, b, 0), "Sla de offerte eerst op.");
        EXPECT_EQ(termijn_factureerbaar(0, false, rijen, b, 0),
                  "Een betaalschema op een factuur wordt niet apart gefactureerd.");
        // Only the invoice on the row changes; the amounts in `b` stay as they were. The reason
        // therefore comes from the state of the invoice: first in creation, then final.
        rijen[0].factuur = TermijnFactuur{7, "F7", "", 3, 450, 526.5, 0, true};
        EXPECT_EQ(termijn_factureerbaar(1, false, rijen, b, 0), "Factuur F7 van deze termijn is nog in de maak.");
        rijen[0].factuur->in_de_maak = false;
        EXPECT_EQ(termijn_factureerbaar(1, false, rijen, b, 0), "Deze termijn is al gefactureerd (F7).");
        // Every other row final: the rest may go unless nothing is left.
        rijen.erase(rijen.begin() + 1);
        rijen[1].volgorde = 2;
        // Amounts belong to rows by index. With the middle row gone the rest moves to index 1, so
        // the list must be computed anew.
        b = termijnbedragen_berekenen(d, rijen);
        EXPECT_EQ(termijn_factureerbaar(1, false, rijen, b, 1), std::nullopt);
        // Less than half a cent counts as nothing left.
        b[1] = {0, 0.004};
        EXPECT_EQ(termijn_factureerbaar(1, false, rijen, b, 1),
                  "Er is niets meer te factureren: de termijnen dekken het hele bedrag al.");
        // A negative remainder, where the others exceed the total, is refused as well; an optional
        // with a value is a reason not to invoice.
        b[1] = {-5, -6};
        EXPECT_TRUE(termijn_factureerbaar(1, false, rijen, b, 1));
    });
}

TEST(TermijnOmschrijving, Standaardnamen) {
    struct Geval {
        const char* soort;
        const char* eigen;
        // Decides the name of a rest without a description: the final invoice when instalments are
        // invoiced, otherwise just the remainder. For the other kinds the name is the word plus
        // the position.
        bool facturen;
        Taal taal;
        const char* naam;
    } gevallen[] = {
        {"percentage", "", true, NL, "Termijn 4"},   {"bedrag", " \t", false, EN, "Instalment 4"},
        {"bedrag", "", true, DE, "Rate 4"},          {"rest", "", true, NL, "Eindnota"},
        {"rest", "", true, EN, "Final invoice"},     {"rest", "", false, NL, "Rest"},
        {"rest", "", false, EN, "Remainder"},        {"rest", "", false, DE, "Rest"},
        {"rest", " Slot ", true, NL, "Slot"},
    };
    for (const auto& g : gevallen) {
        // Position 4 is where the number in "Termijn 4" comes from.
        auto r = rij(g.soort, std::nullopt, 4);
        r.omschrijving = g.eigen;
        EXPECT_EQ(met_taal(g.taal, [&] { return termijn_omschrijving(r, g.facturen); }), g.naam) << g.soort << g.eigen;
    }
}

TEST(GetalTekst, KortEnTweeDecimalen) {
    // The short form drops zeros at the end (100, but 0,5), the other keeps two decimals. Both
    // round 33.333 to 33,33, take the decimal sign from the language and put no separator in 1210.
    struct Geval {
        double x;
        Taal taal;
        const char* kort;
        const char* twee;
    } gevallen[] = {
        {100, NL, "100", "100,00"},   {0.5, NL, "0,5", "0,50"},        {0.5, EN, "0.5", "0.50"},
        {0.5, DE, "0,5", "0,50"},     {33.333, NL, "33,33", "33,33"},  {12.5, EN, "12.5", "12.50"},
        {1210, NL, "1210", "1210,00"}, {1210, EN, "1210", "1210.00"},  {30, NL, "30", "30,00"},
    };
    for (const auto& g : gevallen) {
        EXPECT_EQ(met_taal(g.taal, [&] { return getal_tekst_kort(g.x); }), g.kort) << g.x;
        EXPECT_EQ(met_taal(g.taal, [&] { return getal_tekst_twee_decimalen(g.x); }), g.twee) << g.x;
    }
}

TEST(TermijnstaatRegel, WanneerDeelEnStand) {
    // The caller supplies the money format. It reads the language when it is called, so it has to
    // run inside met_taal.
    auto geld = [](double x) { return "€ " + getal_tekst_twee_decimalen(x); };
    auto r = rij("percentage", 25, 3);
    r.datum = "2027-03-05";
    met_taal(NL, [&] {
        auto j = termijnstaat_regel(r, {100, 121}, std::nullopt, std::nullopt, false, geld);
        EXPECT_EQ(j, (Json{{"omschrijving", "Termijn 3"}, {"wanneer", "5 maart 2027"}, {"deel", "25 %"},
                           {"bedrag", "€ 121,00"}, {"huidig", false}, {"betaald", false}, {"deels", false},
                           {"stand", ""}}));
        r.factuur = TermijnFactuur{9, "F9", "", 3, 100, 121, 0, false};
        // The pair is what was paid and what is open. An open amount of 0.004 is below half a
        // cent, so the row is fully paid.
        j = termijnstaat_regel(r, {100, 121}, Bedragpaar{121, 0.004}, std::nullopt, true, geld);
        EXPECT_EQ(j["wanneer"], "factuur F9");
        EXPECT_EQ(j["stand"], "betaald");
        EXPECT_TRUE(j["betaald"]);
        // The number 3 points at this row, whose id and position are both 3. As the current row it
        // shows its date again, although invoice F9 is still attached. With 21 paid and 100 open
        // it is partly paid.
        j = termijnstaat_regel(r, {100, 121}, Bedragpaar{21, 100}, std::int64_t{3}, true, geld);
        EXPECT_EQ(j["wanneer"], "5 maart 2027");
        EXPECT_TRUE(j["huidig"]);
        EXPECT_TRUE(j["deels"]);
        EXPECT_EQ(j["stand"], "€ 100,00 open");
        // Now 0.004 is on the paid side and counts as nothing paid, so no status appears. The
        // share is empty because only a percentage has one.
        j = termijnstaat_regel(rij("bedrag", 50), {50, 60.5}, Bedragpaar{0.004, 60.5}, std::nullopt, true, geld);
        EXPECT_EQ(j["deel"], "");
        EXPECT_EQ(j["stand"], "");
        EXPECT_FALSE(j["deels"]);
    });
}

}  // namespace
}  // namespace vz
