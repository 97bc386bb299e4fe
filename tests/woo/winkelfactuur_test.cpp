// The road of one order from the stand-in shop to a paid invoice: fetched with its coupon,
// shipping and the shop's tax rate, its customer made from it, invoiced to the cent of the
// shop's total, and left invoiced when the shop refunds it afterwards.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "nepwinkel.h"
#include "woodb.h"

namespace vz::test {
namespace {

TEST(WooWinkelNaarFactuur, BestellingWordtBetaaldeFactuur) {
    ZonderProxy zp;
    NepWinkel shop;
    WooDb w;
    const std::int64_t winkel = w.winkel_met_sleutels(3, shop.adres);
    (void)winkel;
    shop.gepagineerd("/taxes", {{{"id", 4}, {"country", "NL"}, {"class", "standard"}, {"rate", "21.0000"},
                                 {"name", "BTW"}, {"order", 1}}});
    // 2 chairs of 12.10 including VAT, a coupon of 6.05 and shipping of 4.95 + VAT.
    const Json order = {
        {"id", 501},
        {"number", "501"},
        {"status", "processing"},
        {"currency", "EUR"},
        {"prices_include_tax", true},
        {"date_created", "2024-03-31T23:50:00"},
        {"date_modified", "2024-04-01T00:10:00"},
        {"date_paid", "2024-04-01T00:05:00"},
        {"payment_method_title", "iDEAL"},
        {"total", "24.14"},
        {"total_tax", "4.19"},
        {"customer_id", 0},
        {"billing",
         {{"first_name", "Els"}, {"last_name", "de Wit"}, {"email", "els@dewit.nl"}, {"address_1", "Laan 1"},
          {"postcode", "1234 AB"}, {"city", "Utrecht"}, {"country", "NL"}}},
        {"line_items",
         {{{"id", 1}, {"name", "Stoel"}, {"sku", "ST-1"}, {"product_id", 70}, {"quantity", 2}, {"subtotal", "20.00"},
           {"subtotal_tax", "4.20"}, {"total", "15.00"}, {"total_tax", "3.15"}, {"tax_class", ""},
           {"taxes", {{{"id", 4}, {"total", "3.15"}, {"subtotal", "4.20"}}}}}}},
        {"shipping_lines",
         {{{"id", 2}, {"method_title", "PostNL"}, {"total", "4.95"}, {"total_tax", "1.04"},
           {"taxes", {{{"id", 4}, {"total", "1.04"}}}}}}},
        {"coupon_lines", {{{"id", 3}, {"code", "LENTE"}}}}};
    shop.gepagineerd("/orders", {order});
    auto o = w.opdracht("woo_ophalen");
    ASSERT_TRUE(o) << o.error();
    const std::int64_t id = w.getal("SELECT ID FROM woobestellingen WHERE WooID = 501");

    auto a = w.opdracht("woo_factureren", {{"ids", {id}}});
    ASSERT_TRUE(a) << a.error();
    ASSERT_EQ(a->antwoord["gemaakt"].size(), 1u) << a->antwoord.dump();
    const Json& g = a->antwoord["gemaakt"][0];
    EXPECT_EQ(g["hoe"], "nieuw");
    EXPECT_EQ(g["verschil"], 0.0);
    EXPECT_EQ(g["totaal"], 24.14);
    EXPECT_EQ(g["betaling"]["ok"], true);
    const std::string h = g["cardsHandle"].dump();
    // Quantity × VAT %, the line's discount and its total including VAT.
    EXPECT_EQ(w.tekst("SELECT group_concat(Hoeveelheid || '×' || EenheidsBtwPercentage || '% -' || "
                      "UserRegelKortingPercentage || '% ' || TotaalPrijsInclBTW, ' | ') FROM (SELECT * FROM cardlines "
                      "WHERE CardsHandle = " + h + " ORDER BY SortOrder)"),
              "2.0×21.0% -25.0% 18.15 | 1.0×21.0% -0.0% 5.99");
    EXPECT_EQ(w.tekst("SELECT VolledigeNaam FROM klanten WHERE KlantID = " + g["klantId"].dump()), "Els de Wit");
    EXPECT_EQ(w.tekst("SELECT sum(BedragVoldaan) FROM cardpayments WHERE CardsHandle = " + h), "24.14");

    // Refunded in the shop afterwards: fetched again, the order keeps its invoice.
    Json terug = order;
    terug["status"] = "refunded";
    terug["date_modified"] = "2024-04-02T09:00:00";
    shop.gepagineerd("/orders", {terug});
    o = w.opdracht("woo_ophalen");
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(w.tekst("SELECT Status || ':' || CardsHandle FROM woobestellingen WHERE ID = " + std::to_string(id)),
              "refunded:" + h);
    a = w.opdracht("woo_factureren", {{"ids", {id}}});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->antwoord["fouten"][0]["fout"].get<std::string>().rfind("Bestelling #501 is al gefactureerd", 0), 0u);
}

}  // namespace
}  // namespace vz::test
