// Orders invoiced before the shop's products were fetched: their lines take the own product
// of their SKU, so the own stock follows the shop's sales, and the difference list proposes no
// push of a stock that missed sales; where a line found no product, the list says so and
// proposes nothing.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "nepwinkel.h"
#include "producten/voorraad.h"
#include "woodb.h"

namespace vz::test {
namespace {

Json order(std::int64_t id, const std::string& datum, const Json& regels) {
    Json lijnen = Json::array();
    double totaal = 0;
    std::int64_t r = 0;
    for (const Json& x : regels) {
        const double bedrag = x["aantal"].get<double>() * 10;
        totaal += bedrag * 1.21;
        lijnen.push_back({{"id", ++r}, {"name", x["naam"]}, {"sku", x["sku"]}, {"product_id", x["product"]},
                          {"quantity", x["aantal"]}, {"subtotal", fmt::format("{:.2f}", bedrag)},
                          {"subtotal_tax", fmt::format("{:.2f}", bedrag * 0.21)}, {"total", fmt::format("{:.2f}", bedrag)},
                          {"total_tax", fmt::format("{:.2f}", bedrag * 0.21)}, {"tax_class", ""}});
    }
    return {{"id", id},
            {"number", std::to_string(id)},
            {"status", "processing"},
            {"currency", "EUR"},
            {"prices_include_tax", false},
            {"date_created", datum + "T10:00:00"},
            {"date_modified", datum + "T10:00:00"},
            {"total", fmt::format("{:.2f}", totaal)},
            {"total_tax", fmt::format("{:.2f}", totaal - totaal / 1.21)},
            {"customer_id", 0},
            {"billing",
             {{"first_name", "Els"}, {"last_name", "de Wit"}, {"email", "els@dewit.nl"}, {"address_1", "Laan 1"},
              {"postcode", "1234 AB"}, {"city", "Utrecht"}, {"country", "NL"}}},
            {"line_items", lijnen}};
}

TEST(WooVoorraad, VoorHetOphalenGefactureerdVerlaagtDeVoorraadOpSku) {
    ZonderProxy zp;
    NepWinkel shop;
    WooDb w;
    w.winkel_met_sleutels(3, shop.adres);
    shop.gepagineerd("/taxes", Json::array());
    // Stools by the code the shop uses (in other letters), tables under a code of their own.
    w.rij("producten", {{"ProductID", 5}, {"ProductCode", "ST-1"}, {"Omschrijving", "Stoel"}, {"PrijsExclBTW", 10},
                        {"BtwPercentage", 21}, {"VoorraadBijhouden", 1}});
    w.rij("producten", {{"ProductID", 6}, {"ProductCode", "TAFEL"}, {"Omschrijving", "Tafel"}, {"PrijsExclBTW", 10},
                        {"BtwPercentage", 21}, {"VoorraadBijhouden", 1}});
    ASSERT_TRUE(voorraad_telling_vastleggen(w.db(), 5, 40, "", "Tester"));
    ASSERT_TRUE(voorraad_telling_vastleggen(w.db(), 6, 12, "", "Tester"));
    auto voorraad = [&](int p) {
        return w.tekst("SELECT Voorraad FROM productvoorraad WHERE ProductID = " + std::to_string(p)).value_or("∅");
    };

    shop.gepagineerd("/orders",
                     {order(3, "2026-12-22", {{{"naam", "Stoel"}, {"sku", "st-1"}, {"product", 70}, {"aantal", 2}}}),
                      order(2, "2026-12-21", {{{"naam", "Tafel"}, {"sku", "T-9"}, {"product", 80}, {"aantal", 2}}}),
                      order(1, "2026-12-20", {{{"naam", "Stoel"}, {"sku", "st-1"}, {"product", 70}, {"aantal", 3}}})});
    auto o = w.opdracht("woo_ophalen");
    ASSERT_TRUE(o) << o.error();
    // "Alles factureren" as the screen sends it: the list, newest first.
    Json ids = Json::array();
    for (int woo : {3, 2, 1}) ids.push_back(w.getal("SELECT ID FROM woobestellingen WHERE WooID = " + std::to_string(woo)));
    auto a = w.opdracht("woo_factureren", {{"ids", ids}});
    ASSERT_TRUE(a) << a.error();
    ASSERT_EQ(a->antwoord["gemaakt"].size(), 3u) << a->antwoord.dump();
    EXPECT_EQ(w.tekst("SELECT group_concat(ProductCode || '=' || IFNULL(ProductID, '-'), ' ') FROM (SELECT l.* FROM "
                      "cardlines l JOIN cards c ON c.CardsHandle = l.CardsHandle ORDER BY c.CardID)"),
              "ST-1=5 T-9=- ST-1=5");
    EXPECT_EQ(voorraad(5), "35.0");
    EXPECT_EQ(voorraad(6), "12.0");

    // The shop sold down to 35 and 10; the stool links by SKU, the table by hand.
    shop.gepagineerd("/products", {{{"id", 70}, {"name", "Stoel"}, {"sku", "ST-1"}, {"status", "publish"},
                                    {"regular_price", "10.00"}, {"manage_stock", true}, {"stock_quantity", 35}},
                                   {{"id", 80}, {"name", "Tafel"}, {"sku", "T-9"}, {"status", "publish"},
                                    {"regular_price", "10.00"}, {"manage_stock", true}, {"stock_quantity", 10}}});
    auto v = w.opdracht("woo_producten_voorbeeld");
    ASSERT_TRUE(v) << v.error();
    const std::int64_t tafel = w.getal("SELECT ID FROM wooproducten WHERE WooID = 80");
    auto k = w.opdracht("woo_product_koppelen", {{"rij", tafel}, {"productId", 6}});
    ASSERT_TRUE(k) << k.error();
    const Json& verschillen = k->antwoord["verschillen"];
    // No stock row for the stool (both 35); the table's stock missed a sale: a warning, no push.
    std::vector<Json> voorraadrijen;
    for (const Json& r : verschillen)
        if (r["soort"] == "voorraad") voorraadrijen.push_back(r);
    ASSERT_EQ(voorraadrijen.size(), 1u) << verschillen.dump();
    EXPECT_EQ(voorraadrijen[0]["wooId"], 80);
    EXPECT_EQ(voorraadrijen[0]["winkel"], 10.0);
    EXPECT_EQ(voorraadrijen[0]["zev"], 12.0);
    EXPECT_EQ(voorraadrijen[0]["standaard"], "");
    EXPECT_NE(voorraadrijen[0].value("waarschuwing", "").find("zonder product"), std::string::npos)
        << voorraadrijen[0].dump();

    // Once the stock is exchanged (the shop's count taken over), the old sales no longer count.
    auto u = w.opdracht("woo_producten_uitvoeren",
                        {{"acties", {{{"rij", tafel}, {"soort", "voorraad"}, {"richting", "naarZev"}}}}});
    ASSERT_TRUE(u) << u.error();
    EXPECT_EQ(u->antwoord["mislukt"], 0) << u->antwoord.dump();
    EXPECT_EQ(voorraad(6), "10.0");
    ASSERT_TRUE(w.db().uitvoeren("UPDATE producten SET VoorraadBijhouden = 1 WHERE ProductID = 6"));
    ASSERT_TRUE(voorraad_telling_vastleggen(w.db(), 6, 12, "", "Tester"));
    auto d = w.opdracht("woo_product_koppelen", {{"rij", tafel}, {"productId", 6}});
    ASSERT_TRUE(d) << d.error();
    bool gezien = false;
    for (const Json& r : d->antwoord["verschillen"])
        if (r["soort"] == "voorraad" && r["wooId"] == 80) {
            gezien = true;
            EXPECT_EQ(r["standaard"], "naarWinkel") << r.dump();
            EXPECT_FALSE(r.contains("waarschuwing")) << r.dump();
        }
    EXPECT_TRUE(gezien);
}

}  // namespace
}  // namespace vz::test
