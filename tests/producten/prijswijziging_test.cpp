// VAT-rate change and price indexation on a real new database.
#include "producten/prijswijziging.h"

#include <gtest/gtest.h>

#include "producten/producten.h"
#include "hulp_producten.h"
#include "testdb.h"

using namespace vz;
using test::product;

namespace {

// Neither the result nor the product inside it is checked, so the id must belong to a product that
// exists.
double prijs(test::TestDb& t, std::int64_t id) { return (*product_lezen(t.db, id))->prijs; }

}  // namespace

// Changes the rate from 21 to 9 keeping the price with VAT, then back keeping the price without,
// and checks which products count as having the old rate.
TEST(BtwWijzigen, KeepExclOrIncl) {
    test::TestDb t;
    auto a = product(t, {{"code", "A"}, {"prijs", 10}, {"btw", 21}});
    auto b = product(t, {{"code", "B"}, {"prijs", 10}, {"btw", 21}});
    // A rate of 21.00004 still counts as 21, while the 21.0001 of product C does not, so C is left
    // alone.
    ASSERT_TRUE(t.db.exec("UPDATE producten SET BtwPercentage = 21.00004 WHERE ProductCode = 'B'"));
    auto c = product(t, {{"code", "C"}, {"prijs", 10}, {"btw", 21}});
    ASSERT_TRUE(t.db.exec("UPDATE producten SET BtwPercentage = 21.0001 WHERE ProductCode = 'C'"));
    auto u = producten_btw_wijzigen(t.db, {{"van", 21}, {"naar", 9}, {"prijzen", {"verkoop"}}, {"houd", "incl"}});
    ASSERT_TRUE(u) << u.error();
    EXPECT_EQ((*u)["producten"], 2);
    // 10 with 21 % is 12.1, and 12.1 / 1.09 is 11.1009174312 at ten decimals. Product B gets the
    // same price, so its calculation uses the requested 21 and not the stored 21.00004.
    EXPECT_EQ(prijs(t, a), 11.1009174312);
    EXPECT_EQ((*product_lezen(t.db, c))->btw, 21.0001);
    // Without "houd" the price excluding VAT is the one kept.
    ASSERT_TRUE(producten_btw_wijzigen(t.db, {{"van", 9}, {"naar", 21}, {"prijzen", {"verkoop"}}}));
    EXPECT_EQ(prijs(t, a), 11.1009174312);  // "excl" keeps the price excluding VAT
    EXPECT_EQ(prijs(t, b), 11.1009174312);

    // Each row breaks one rule. A new rate of 21.00001 is the same as 21 under the tolerance
    // above, and "Incl" fails because the choice is case-sensitive.
    const std::pair<Json, std::string> gevallen[] = {
        {{{"naar", 9}, {"prijzen", {"verkoop"}}}, "Kies het huidige btw-percentage"},
        {{{"van", 21}, {"prijzen", {"verkoop"}}}, "Vul het nieuwe btw-percentage in"},
        {{{"van", 21}, {"naar", 9}, {"prijzen", {"x"}}},
         "Kies bij welke prijs (verkoopprijs, kostprijs of dealerprijs) het percentage wijzigt"},
        {{{"van", 21}, {"naar", 21.00001}, {"prijzen", {"verkoop"}}}, "Het nieuwe percentage is hetzelfde als het oude"},
        {{{"van", 21}, {"naar", 9}, {"prijzen", {"verkoop"}}, {"groep", 1.5}}, "Ongeldige productgroep"},
        {{{"van", 21}, {"naar", 9}, {"prijzen", {"verkoop"}}, {"groep", -1}}, "Ongeldige productgroep"},
        {{{"van", 21}, {"naar", 9}, {"prijzen", {"verkoop"}}, {"houd", "Incl"}},
         "Ongeldige keuze: excl. of incl. btw gelijk houden"},
    };
    for (const auto& [args, tekst] : gevallen) {
        auto r = producten_btw_wijzigen(t.db, args);
        ASSERT_FALSE(r) << args;
        EXPECT_EQ(r.error(), tekst);
    }
    auto overzicht = producten_btw(t.db, {{"van", 21}, {"prijzen", {"verkoop", "kost"}}});
    ASSERT_TRUE(overzicht) << overzicht.error();
    // A and B are back at 21, so the count of two also shows that the refused calls changed
    // nothing. The count without a group below includes C as well, whatever its rate.
    EXPECT_EQ((*overzicht)["telling"]["per"]["verkoop"], 2);
    EXPECT_EQ((*overzicht)["zonderGroep"], 3);
}

// Without rounding to cents, a result keeps four decimals and a tie goes to the even digit:
// 0.00025 becomes 0.0002 and 0.00035 becomes 0.0004. Rounding to cents takes ties away from zero:
// 0.125 becomes 0.13 and -0.125 becomes -0.13. With "incl" the price with VAT is rounded: 10.1 *
// 1.21 = 12.221, so 12.22, and 12.22 / 1.21 = 10.0991735537.
TEST(Indexeren, RoundingCases) {
    struct Geval {
        double prijs, btw, pct;
        const char* afronden;
        double verwacht;
    } gevallen[] = {
        {10, 21, 3, "geen", 10.3},      {0.0005, 21, -50, "geen", 0.0002}, {0.0007, 21, -50, "geen", 0.0004},
        {0.25, 21, -50, "excl", 0.13},  {-0.25, 21, -50, "excl", -0.13},   {10, 21, 1, "incl", 10.0991735537},
        {10, 21, -99.99, "geen", 0.001}, {10, 21, 1000, "geen", 110},
    };
    test::TestDb t;
    int n = 0;
    for (const auto& g : gevallen) {
        // Each case has its own product and passes its id, so the earlier ones are not indexed
        // again.
        auto id = product(t, {{"code", "A" + std::to_string(++n)}, {"prijs", g.prijs}, {"btw", g.btw}});
        auto u = producten_indexeren(
            t.db, {{"percentage", g.pct}, {"prijzen", {"verkoop"}}, {"afronden", g.afronden}, {"ids", {id}}});
        ASSERT_TRUE(u) << g.prijs << " " << g.afronden << ": " << u.error();
        EXPECT_EQ(prijs(t, id), g.verwacht) << g.prijs << " " << g.pct << " " << g.afronden;
    }
}

TEST(Indexeren, ChoicesAndPreview) {
    test::TestDb t;
    auto a = product(t, {{"code", "A"}, {"prijs", 10}});
    // A price of 0 stays 0 under a percentage; the cost prices here are 0 too, which is why
    // indexing "kost" is refused for changing nothing.
    product(t, {{"code", "N"}, {"prijs", 0}});
    // 0.0000004 is treated as 0. The limit of -100 is itself refused, whereas 1000 is accepted in
    // the rounding cases. One id given as text refuses the whole request.
    const std::pair<Json, std::string> gevallen[] = {
        {{{"prijzen", {"verkoop"}}}, "Vul een percentage in"},
        {{{"percentage", "3"}, {"prijzen", {"verkoop"}}}, "Percentage: geen geldig getal"},
        {{{"percentage", 0.0000004}, {"prijzen", {"verkoop"}}}, "Vul een percentage in (niet 0)"},
        {{{"percentage", -100}, {"prijzen", {"verkoop"}}},
         "Het percentage ligt tussen -100 en 1000 (een prijs met 100 % of meer verlagen kan niet)"},
        {{{"percentage", 1000.01}, {"prijzen", {"verkoop"}}},
         "Het percentage ligt tussen -100 en 1000 (een prijs met 100 % of meer verlagen kan niet)"},
        {{{"percentage", 3}}, "Kies welke prijs (verkoopprijs, kostprijs of dealerprijs) verandert"},
        {{{"percentage", 3}, {"prijzen", {"verkoop"}}, {"afronden", "x"}}, "Ongeldige keuze bij afronden"},
        {{{"percentage", 3}, {"prijzen", {"verkoop"}}, {"ids", {1, "2"}}}, "Ongeldige productnummers"},
        {{{"percentage", 3}, {"prijzen", {"kost"}}}, "Er verandert geen enkele prijs (prijzen van 0 blijven 0)"},
    };
    for (const auto& [args, tekst] : gevallen) {
        auto r = producten_indexeren(t.db, args);
        ASSERT_FALSE(r) << args;
        EXPECT_EQ(r.error(), tekst);
    }
    // The repeated id counts once and the unknown 999 is skipped, leaving one chosen product. Its
    // new price is 10.3, with 21 % VAT 12.463.
    auto v = producten_index(t.db, {{"percentage", 3}, {"prijzen", {"verkoop"}}, {"ids", {a, a, 999}}});
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ((*v)["gekozen"], 1);
    EXPECT_EQ((*v)["producten"], 1);
    EXPECT_EQ((*v)["voorbeeld"][0]["prijzen"][0]["nieuwIncl"], 12.463);
    EXPECT_EQ(prijs(t, a), 10);  // the preview writes nothing
}
