// The shop's products from the stand-in shop: how they are stored, which go, the links by SKU
// and by hand, the difference list, and a fetch that fails or stops at the page limit.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "nepwinkel.h"
#include "producten/voorraad.h"
#include "woo/winkel.h"
#include "woo/winkelproducten.h"
#include "woodb.h"

namespace vz::test {
namespace {

// Members are built in the order they stand in: the initialiser of winkel uses both w and
// shop.adres, so it must stay below them.
struct Producten {
    ZonderProxy zp;
    NepWinkel shop;
    WooDb w;
    std::int64_t winkel = w.winkel_met_sleutels(3, shop.adres);

    Uitkomst<WooAntwoord> voorbeeld(Taal t = NL) {
        return met_taal(t, [&] { return w.opdracht("woo_producten_voorbeeld"); });
    }
    Json voorbeeld_ok() {
        auto a = voorbeeld();
        EXPECT_TRUE(a) << a.error();
        return a ? a->antwoord : Json();
    }
    // The description is "Eigen " plus the code, and Verschillen depends on that: its simple shop
    // rows carry the same names, so that no name difference is listed. The price is without VAT.
    void product(std::int64_t id, const std::string& code, double prijs = 10, bool voorraad = false) {
        w.rij("producten", {{"ProductID", id}, {"ProductCode", code}, {"Omschrijving", "Eigen " + code},
                            {"PrijsExclBTW", prijs}, {"BtwPercentage", 21}, {"VoorraadBijhouden", voorraad ? 1 : 0}});
    }
    // The whole table as one text, in the order of WooID, which the inner SELECT sets. IFNULL is
    // needed because a NULL joined with || makes the row's whole text NULL, and group_concat
    // leaves such a row out. An empty table gives an empty text.
    std::string rijen() {
        return w.tekst("SELECT group_concat(WooID || '|' || WooOuderID || '|' || Soort || '|' || Naam || '|' || "
                       "IFNULL(Prijs, '∅') || '|' || BtwKlasse || '|' || VoorraadBeheer || '|' || IFNULL(Voorraad, '∅') "
                       "|| '|' || IFNULL(ProductID, '-'), ' ; ') FROM (SELECT * FROM wooproducten ORDER BY WooID)")
            .value_or("");
    }
    // Gives the newest row alone, so it must be called before another command adds to the log.
    std::string log() {
        return w.tekst("SELECT Soort || '|' || Gelukt || '|' || Aantal || '|' || Samenvatting || '|' || Details FROM "
                       "woologboek ORDER BY ID DESC LIMIT 1")
            .value_or("");
    }
};

TEST(WooProducten, OpslaanVariatiesEnWeg) {
    Producten p;
    p.shop.gepagineerd("/products",
                       {{{"id", 70}, {"type", "variable"}, {"name", "Shirt"}, {"status", "publish"}},
                        {{"id", 80}, {"type", "simple"}, {"name", "Mok &amp; schotel"}, {"regular_price", 12.5},
                         {"manage_stock", true}, {"stock_quantity", 4}, {"tax_class", "standard"}},
                        {{"id", 0}, {"name", "Zonder id"}}});
    p.shop.gepagineerd("/products/70/variations",
                       {{{"id", 71}, {"attributes", {{{"option", "Red"}}, {{"name", "x"}}, {{"option", "Large"}}}},
                         {"regular_price", "12.50"}, {"manage_stock", "parent"}, {"stock_quantity", 5},
                         {"tax_class", "parent"}},
                        {{"id", 72}, {"regular_price", "  "}, {"manage_stock", true}, {"stock_quantity", "3"},
                         {"tax_class", "reduced-rate"}},
                        {{"id", 73}, {"regular_price", ""}}});
    Json a = p.voorbeeld_ok();
    // Counts what came in: three products, the one with id 0 included, and three variations. The
    // total below is 4, for 71, 72, 73 and 80: the variable product 70 is stored but not counted,
    // and id 0 is not stored at all.
    EXPECT_EQ(a["opgehaald"], 6);
    EXPECT_EQ(a["totaal"], 4);
    EXPECT_EQ(a["gekoppeld"], 0);
    EXPECT_EQ(a["prijzenInclBtw"], true);
    // A variation is named after its parent plus its options, or just the parent when it has none.
    // 12.5 and "12.50" give the same price, a blank one gives NULL. With manage_stock "parent" the
    // stock of 5 is dropped, and the tax classes standard and parent both end up empty.
    EXPECT_EQ(p.rijen(),
              "70|0|variable|Shirt|∅||0|∅|- ; 71|70|variation|Shirt - Red, Large|12.5||0|∅|- ; "
              "72|70|variation|Shirt|∅|reduced-rate|1|3.0|- ; 73|70|variation|Shirt|∅||0|∅|- ; "
              "80|0|simple|Mok & schotel|12.5||1|4.0|-");
    // Linked rows keep their link and ID when fetched again; a product gone from the shop goes.
    p.product(5, "MOK");
    p.w.sql("UPDATE wooproducten SET ProductID = 5 WHERE WooID = 80");
    const auto id80 = p.w.getal("SELECT ID FROM wooproducten WHERE WooID = 80");
    p.shop.gepagineerd("/products", {{{"id", 80}, {"name", "Mok"}, {"regular_price", "13"}}});
    a = p.voorbeeld_ok();
    // The second answer has no type, stock or tax class, so the row falls back to simple, no stock
    // control and NULL instead of keeping the 4 pieces. The link to product 5 is the program's own
    // and survives.
    EXPECT_EQ(p.rijen(), "80|0|simple|Mok|13.0||0|∅|5");
    EXPECT_EQ(p.w.getal("SELECT ID FROM wooproducten WHERE WooID = 80"), id80);
    EXPECT_EQ(a["gekoppeld"], 1);

    // A shop without products: every row of the shop goes.
    p.shop.gepagineerd("/products", Json::array());
    // An empty list that came in whole is taken as the truth, unlike the failed or cut-off fetches
    // tested further on.
    a = p.voorbeeld_ok();
    EXPECT_EQ(p.rijen(), "");
    EXPECT_EQ(a["totaal"], 0);
    EXPECT_EQ(a["verschillen"], Json::array());
}

// A SKU links when it is the code of exactly one own product, whatever the case of its letters,
// and that product is not yet taken. AB-1 finds ab-1 for two shop products, so one of them stays
// unlinked. X stands on two own products and gives no link, and the variable product is passed
// over.
TEST(WooProducten, KoppelenOpSku) {
    Producten p;
    p.product(1, "ab-1");
    p.product(2, "X");
    p.product(3, "X");
    p.product(4, "VAR");
    p.product(5, "GRP");
    p.shop.gepagineerd("/products", {{{"id", 10}, {"name", "Een"}, {"sku", "AB-1"}, {"status", "publish"}},
                                     {{"id", 11}, {"name", "Twee"}, {"sku", "AB-1"}, {"status", "publish"}},
                                     {{"id", 12}, {"name", "Iks"}, {"sku", "X"}},
                                     {{"id", 13}, {"name", "Var"}, {"sku", "VAR"}, {"type", "variable"}},
                                     {{"id", 14}, {"name", "Groep"}, {"sku", "GRP"}, {"type", "grouped"}}});
    p.shop.gepagineerd("/products/13/variations", Json::array());
    Json a = p.voorbeeld_ok();
    // One of the two AB-1 products, and the grouped one.
    ASSERT_EQ(a["nieuwGekoppeld"].size(), 2u) << a.dump();
    // Which of the two wins is left open: the test accepts either, and uses the text found here to
    // check the log.
    const std::string tekst = a["nieuwGekoppeld"][0];
    EXPECT_TRUE(tekst == "Gekoppeld op SKU AB-1: Een" || tekst == "Gekoppeld op SKU AB-1: Twee") << tekst;
    EXPECT_EQ(a["nieuwGekoppeld"][1], "Gekoppeld op SKU GRP: Groep");
    EXPECT_EQ(p.w.getal("SELECT count(*) FROM wooproducten WHERE ProductID = 1"), 1);
    EXPECT_EQ(p.w.tekst("SELECT group_concat(WooID || ':' || IFNULL(ProductID, '-')) FROM wooproducten WHERE WooID "
                        ">= 12 ORDER BY WooID"),
              "12:-,13:-,14:5");
    // The grouped product is linked but neither listed nor counted.
    EXPECT_EQ(a["gekoppeld"], 1);
    // Shop products 10, 11 and 12; the variable and the grouped one are left out.
    EXPECT_EQ(a["totaal"], 3);
    std::string soorten;
    for (const Json& v : a["verschillen"]) soorten += v["naam"].get<std::string>() + ":" + v["soort"].get<std::string>() + " ";
    EXPECT_EQ(soorten.find("Groep"), std::string::npos) << soorten;
    EXPECT_EQ(p.log(), "koppeling|1|2|2 producten gekoppeld op SKU|[\"" + tekst + "\",\"Gekoppeld op SKU GRP: Groep\"]");

    // Again: nothing new to link, no log row.
    const auto logrijen = p.w.getal("SELECT count(*) FROM woologboek");
    a = p.voorbeeld_ok();
    EXPECT_EQ(a["nieuwGekoppeld"], Json::array());
    EXPECT_EQ(p.w.getal("SELECT count(*) FROM woologboek"), logrijen);
}

TEST(WooProducten, Verschillen) {
    Producten p;
    p.w.sql("UPDATE woowinkels SET PrijzenInclBtw = 0");
    const std::string w = std::to_string(p.winkel);
    // Prices are compared in whole cents: 10.004 becomes 10.00 and matches the shop, 10.006
    // becomes 10.01 and differs.
    p.product(1, "P1", 10.004);
    p.product(2, "P2", 10.006);
    p.product(3, "S1", 10, true);
    p.product(4, "S2", 10, true);
    p.product(5, "S3", 10, true);
    p.product(6, "V1", 10);
    ASSERT_TRUE(voorraad_telling_vastleggen(p.w.db(), 3, 7.5, "", "Tester"));
    ASSERT_TRUE(voorraad_telling_vastleggen(p.w.db(), 4, 1, "", "Tester"));
    ASSERT_TRUE(voorraad_telling_vastleggen(p.w.db(), 5, 4, "", "Tester"));
    p.w.sql("INSERT INTO wooproducten (WinkelID, WooID, WooOuderID, Soort, ProductID, SKU, Naam, Status, Prijs, "
            "BtwStatus, BtwKlasse, VoorraadBeheer, Voorraad, OpgehaaldOp) VALUES "
            "(" + w + ", 1, 0, 'simple', 1, 'P1', 'Eigen P1', 'publish', 10.00, 'taxable', '', 0, NULL, '2024-01-01 00:00:00'), "
            "(" + w + ", 2, 0, 'simple', 2, 'P2', ' Eigen P2 ', 'publish', 10.00, 'taxable', '', 0, NULL, '2024-01-01 00:00:00'), "
            "(" + w + ", 3, 0, 'simple', 3, 'S1', 'Eigen S1', 'publish', 10.00, 'taxable', '', 1, 5, '2024-01-01 00:00:00'), "
            "(" + w + ", 4, 0, 'simple', 4, 'S2', 'Eigen S2', 'publish', 10.00, 'taxable', '', 1, 2, '2024-01-01 00:00:00'), "
            "(" + w + ", 5, 0, 'simple', 5, 'S3', 'Eigen S3', 'publish', 10.00, 'taxable', '', 0, NULL, '2024-01-01 00:00:00'), "
            "(" + w + ", 6, 9, 'variation', 6, 'V1', 'Shirt - Rood', 'publish', 10.00, 'taxable', '', 0, NULL, '2024-01-01 00:00:00'), "
            "(" + w + ", 7, 0, 'simple', NULL, '', 'Los concept', 'draft', 4.5, 'taxable', '', 1, 8, '2024-01-01 00:00:00'), "
            "(" + w + ", 8, 0, 'simple', NULL, '', 'Los gepubliceerd', 'publish', NULL, 'none', 'reduced-rate', 0, NULL, '2024-01-01 00:00:00')");
    // 2 pieces of S1 and 3 of S2 on open orders; an invoiced and a cancelled order do not count.
    p.w.sql("INSERT INTO woobestellingen (ID, WinkelID, WooID, Status, Datum, OpgehaaldOp) VALUES "
            "(1, " + w + ", 1, 'processing', '2024-01-01 00:00:00', '2024-01-01 00:00:00'), "
            "(2, " + w + ", 2, 'cancelled', '2024-01-01 00:00:00', '2024-01-01 00:00:00'), "
            "(3, " + w + ", 3, 'on-hold', '2024-01-01 00:00:00', '2024-01-01 00:00:00')");
    // A line that names a variation counts for it and not for its parent: 4 gets 3 pieces and 99
    // gets 0. The shipping line and the cancelled order also name product 3 but do not count, so
    // it stays at 2.
    p.w.sql("INSERT INTO woobestelregels (BestellingID, Soort, WooProductID, WooVariatieID, Aantal) VALUES "
            "(1, 'product', 3, 0, 2), (2, 'product', 3, 0, 5), (3, 'product', 99, 4, 3), (1, 'verzending', 3, 0, 1)");
    EXPECT_EQ(woo_open_besteld(p.w.db(), p.winkel, 3), 2);
    EXPECT_EQ(woo_open_besteld(p.w.db(), p.winkel, 4), 3);
    EXPECT_EQ(woo_open_besteld(p.w.db(), p.winkel, 99), 0);

    auto winkel = woo_winkel_laden(p.w.db(), p.winkel);
    ASSERT_TRUE(winkel);
    auto v = woo_verschillen(p.w.db(), *winkel);
    ASSERT_TRUE(v) << v.error();
    std::string uit;
    for (const Json& r : *v) {
        uit += r["sku"].get<std::string>() + ":" + r["soort"].get<std::string>() + ":" + r["standaard"].get<std::string>();
        // A missing key is left out while a null one prints as null, so the expected text tells
        // the two apart.
        for (const char* k : {"winkel", "zev", "open", "doel", "pct", "voorraad"})
            if (r.contains(k)) uit += std::string(" ") + k + "=" + r[k].dump();
        uit += "\n";
    }
    // P1: 10.004 against 10.00 is no difference, P2's name differs only by blanks, S1's shop
    // stock is its target already, a variation's name is never compared.
    EXPECT_EQ(uit,
              "P2:prijs: winkel=10.0 zev=10.01\n"
              "S2:voorraad:naarWinkel winkel=2.0 zev=1.0 open=3.0 doel=0.0\n"
              "S3:voorraad:naarWinkel winkel=null zev=4.0 open=0.0 doel=4.0\n"
              ":nieuw: winkel=4.5 pct=21.0 voorraad=8.0\n"
              ":nieuw:naarZev winkel=null pct=0.0 voorraad=null\n")
        << uit;
}

// A fetch is stored whole or not at all. The product list itself arrives, but the variations of
// product 3 fail, so product 2 is not added and product 1 is not removed.
TEST(WooProducten, MislukteOphaalLaatAllesStaan) {
    Producten p;
    p.shop.gepagineerd("/products", {{{"id", 1}, {"name", "Oud"}}});
    ASSERT_TRUE(p.voorbeeld());
    const std::string voor = p.rijen();
    p.shop.gepagineerd("/products", {{{"id", 2}, {"name", "Nieuw"}}, {{"id", 3}, {"name", "Var"}, {"type", "variable"}}});
    p.shop.route("/products/3/variations", NepAntwoord{500, R"({"message":"kapot"})"});
    auto a = p.voorbeeld();
    ASSERT_FALSE(a);
    EXPECT_EQ(p.rijen(), voor);
    // The failure is still logged, with Gelukt 0. The array is put together by hand here, so it
    // matches as long as the message holds no character that JSON escapes.
    EXPECT_EQ(p.log(), "producten|0|0|Producten ophalen mislukt|[\"" + a.error() + "\"]");
}

// Stopping at the limit is no failure: what came in is stored, but a product missing from it may
// stand on a page not read. So product 1 keeps its row and link, and product 2, sent on each page,
// is stored once.
TEST(WooProducten, PaginalimietVerwijdertNiets) {
    Producten p;
    p.product(1, "A");
    p.w.sql("INSERT INTO wooproducten (WinkelID, WooID, ProductID, Naam, OpgehaaldOp) VALUES (" +
            std::to_string(p.winkel) + ", 1, 1, 'Oud', '2024-01-01 00:00:00')");
    // Every page announces 101 pages: the list stops at 100 with part of the shop.
    p.shop.route("/products", NepAntwoord{200, R"([{"id": 2, "name": "Nieuw"}])", "application/json", "101"});
    auto a = p.voorbeeld();
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(p.w.tekst("SELECT group_concat(WooID || ':' || IFNULL(ProductID, '-')) FROM (SELECT * FROM wooproducten "
                        "ORDER BY WooID)"),
              "1:1,2:-");
}

TEST(WooProducten, HandmatigKoppelen) {
    Producten p;
    p.product(1, "A");
    p.product(2, "B");
    const std::string w = std::to_string(p.winkel);
    // The IDs are set by hand because rij in the command is the row's ID, not the shop's 10 or 11.
    p.w.sql("INSERT INTO wooproducten (ID, WinkelID, WooID, ProductID, Naam, OpgehaaldOp) VALUES (1, " + w +
            ", 10, 1, 'Tien', '2024-01-01 00:00:00'), (2, " + w + ", 11, NULL, 'Elf', '2024-01-01 00:00:00')");
    auto koppel = [&](const Json& args, Taal t = NL) {
        return met_taal(t, [&] { return p.w.opdracht("woo_product_koppelen", args); });
    };
    // Row 1 already holds product 1, so row 2 is refused and the message names the row that has
    // it.
    auto a = koppel({{"rij", 2}, {"productId", 1}});
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "Dat product is al gekoppeld aan \"Tien\" in de winkel.");
    EXPECT_EQ(koppel({{"rij", 2}, {"productId", 1}}, EN).error(), "That product is already linked to \"Tien\" in the shop.");
    // Linking a row to the product it already has is no clash, and is logged like a new link.
    a = koppel({{"rij", 1}, {"productId", 1}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(p.log(), "koppeling|1|1|Tien gekoppeld aan product 1|[]");
    a = koppel({{"rij", 2}, {"productId", 2}});
    ASSERT_TRUE(a) << a.error();
    ASSERT_EQ(a->meldingen.size(), 1u);
    EXPECT_TRUE(a->antwoord["verschillen"].is_array());
    // Without productId the command removes the link.
    a = koppel({{"rij", 1}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(p.log(), "koppeling|1|1|Tien ontkoppeld|[]");
    EXPECT_EQ(p.w.tekst("SELECT group_concat(IFNULL(ProductID, '-')) FROM (SELECT * FROM wooproducten ORDER BY ID)"),
              "-,2");
    // A product that does not exist stores no link.
    ASSERT_TRUE(koppel({{"rij", 1}, {"productId", 99}}));
    EXPECT_EQ(p.w.tekst("SELECT IFNULL(ProductID, '-') FROM wooproducten WHERE ID = 1"), "-");
    EXPECT_EQ(koppel({{"productId", 1}}).error(), "rij ontbreekt");
    // A row number sent as text is refused like a missing one.
    EXPECT_EQ(koppel({{"rij", "1"}}).error(), "rij ontbreekt");
    EXPECT_EQ(koppel({{"rij", 77}}).error().rfind("WooCommerce: ", 0), 0u);

    // The list of stored shop products with their links.
    auto l = p.w.opdracht("woo_producten");
    ASSERT_TRUE(l) << l.error();
    EXPECT_EQ(l->antwoord["rows"].size(), 2u);
    EXPECT_EQ(l->antwoord["columns"].size(), 15u);
}

}  // namespace
}  // namespace vz::test
