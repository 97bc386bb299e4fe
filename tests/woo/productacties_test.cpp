// Carrying out chosen product differences: what goes to the stand-in shop's batch routes and
// what comes back, failures per product and per request, and the shop's values taken into
// the own products.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "nepwinkel.h"
#include "producten/voorraad.h"
#include "schrijffout/lus.h"
#include "woo/productacties.h"
#include "woodb.h"

namespace vz::test {
namespace {

struct Acties {
    ZonderProxy zp;
    NepWinkel shop;
    WooDb w;
    std::int64_t winkel = w.winkel_met_sleutels(3, shop.adres);

    Acties() { shop.batch(); }
    void product(std::int64_t id, const std::string& code, double prijs = 10, bool voorraad = false,
                 std::optional<double> telling = std::nullopt) {
        w.rij("producten", {{"ProductID", id}, {"ProductCode", code}, {"Omschrijving", "Eigen " + code},
                            {"PrijsExclBTW", prijs}, {"BtwPercentage", 21}, {"VoorraadBijhouden", voorraad ? 1 : 0}});
        if (telling) {
            ASSERT_TRUE(voorraad_telling_vastleggen(w.db(), id, *telling, "", "Tester"));
        }
    }
    // A shop product row; gives its ID.
    std::int64_t rij(std::int64_t woo, std::optional<std::int64_t> product, const std::string& naam,
                     const std::string& extra_kolommen = "", const std::string& extra_waarden = "",
                     std::int64_t ouder = 0) {
        w.sql("INSERT INTO wooproducten (WinkelID, WooID, WooOuderID, Soort, ProductID, SKU, Naam, Status, OpgehaaldOp" +
              extra_kolommen + ") VALUES (" + std::to_string(winkel) + ", " + std::to_string(woo) + ", " +
              std::to_string(ouder) + ", '" + (ouder ? "variation" : "simple") + "', " +
              (product ? std::to_string(*product) : "NULL") + ", 'SKU" + std::to_string(woo) + "', '" + naam +
              "', 'publish', '2024-01-01 00:00:00'" + extra_waarden + ")");
        return w.db().laatste_id();
    }
    void open_besteld(std::int64_t woo, double aantal) {
        static int n = 0;
        ++n;
        w.sql("INSERT INTO woobestellingen (WinkelID, WooID, Status, Datum, OpgehaaldOp) VALUES (" +
              std::to_string(winkel) + ", " + std::to_string(1000 + n) +
              ", 'processing', '2024-01-01 00:00:00', '2024-01-01 00:00:00')");
        w.sql("INSERT INTO woobestelregels (BestellingID, Soort, WooProductID, Aantal) VALUES (" +
              std::to_string(w.db().laatste_id()) + ", 'product', " + std::to_string(woo) + ", " +
              std::to_string(aantal) + ")");
    }
    Uitkomst<WooAntwoord> uitvoeren(const Json& acties, Taal t = NL) {
        return met_taal(t, [&] { return w.opdracht("woo_producten_uitvoeren", {{"acties", acties}}); });
    }
    std::vector<Json> batches() {
        std::vector<Json> uit;
        for (const auto& v : shop.verzoeken())
            if (v.methode == "POST") uit.push_back(Json{{"pad", v.pad}, {"body", Json::parse(v.inhoud)}});
        return uit;
    }
    std::string log() {
        return w.tekst("SELECT Soort || '|' || Gelukt || '|' || Aantal || '|' || Samenvatting FROM woologboek ORDER BY "
                       "ID DESC LIMIT 1")
            .value_or("");
    }
};

Json actie(std::int64_t rij, const char* soort, const char* richting) {
    return {{"rij", rij}, {"soort", soort}, {"richting", richting}};
}

TEST(WooProductacties, NietsGekozen) {
    Acties a;
    for (const Json& acties :
         {Json(), Json::array(), Json("x"),
          Json::array({{{"rij", 1}, {"soort", "Prijs"}, {"richting", "naarWinkel"}},
                       {{"rij", 1.0}, {"soort", "prijs"}, {"richting", "naarWinkel"}},
                       {{"rij", "1"}, {"soort", "prijs"}, {"richting", "naarWinkel"}},
                       {{"rij", 1}, {"soort", "prijs"}, {"richting", "naarwinkel"}}})}) {
        auto u = a.uitvoeren(acties);
        ASSERT_FALSE(u) << acties.dump();
        EXPECT_EQ(u.error(), "Er is niets gekozen om bij te werken.");
    }
    EXPECT_EQ(woo_acties_lezen({{"acties", {actie(-4, "naam", "naarZev"), actie(2, "nieuw", "naarWinkel")}}}).size(), 2u);

    // Accepted but meaningless: nothing happens, the log says so.
    auto r = a.rij(10, std::nullopt, "Los");
    auto u = a.uitvoeren({actie(r, "naam", "naarWinkel"), actie(r, "nieuw", "naarWinkel")});
    ASSERT_TRUE(u) << u.error();
    EXPECT_EQ(u->antwoord["gelukt"], 0);
    EXPECT_EQ(u->antwoord["mislukt"], 0);
    EXPECT_EQ(a.log(), "producten|1|0|0 bijgewerkt, 0 mislukt");
    EXPECT_TRUE(a.batches().empty());
}

TEST(WooProductacties, NaarDeWinkel) {
    Acties a;
    a.w.sql("UPDATE woowinkels SET PrijzenInclBtw = 0");
    a.product(1, "A", 12.5, true, 3.7);
    a.product(2, "B", 9.999, true, 0.5);
    a.product(3, "C", 7, false);
    a.product(4, "D", 5);
    a.product(5, "E", 6);
    const auto ra = a.rij(10, 1, "Appel"), rb = a.rij(11, 2, "Peer"), rc = a.rij(12, 3, "Kers"),
               rd = a.rij(13, 4, "Rood", "", "", 40), re = a.rij(14, 5, "Weg"), rl = a.rij(15, std::nullopt, "Los");
    a.open_besteld(10, 1);
    a.open_besteld(11, 1);
    a.shop.batch({14}, {{11, "Ongeldige <b>prijs</b>"}});
    auto u = a.uitvoeren({actie(ra, "voorraad", "naarWinkel"), actie(rb, "voorraad", "naarWinkel"),
                          actie(rc, "voorraad", "naarWinkel"),  // keeps no stock: skipped
                          actie(rl, "prijs", "naarWinkel"),     // no link: skipped
                          actie(999, "prijs", "naarWinkel"),    // no row: skipped
                          actie(ra, "prijs", "naarWinkel"), actie(rb, "prijs", "naarWinkel"),
                          actie(rd, "prijs", "naarWinkel"), actie(re, "prijs", "naarWinkel")});
    ASSERT_TRUE(u) << u.error();
    const auto b = a.batches();
    ASSERT_EQ(b.size(), 2u);
    // The variable product's variations go to its own path; the products share one request.
    EXPECT_EQ(b[0]["pad"], "/wp-json/wc/v3/products/40/variations/batch");
    EXPECT_EQ(b[0]["body"], (Json{{"update", {{{"id", 13}, {"regular_price", "5.00"}}}}}));
    EXPECT_EQ(b[1]["pad"], "/wp-json/wc/v3/products/batch");
    EXPECT_EQ(b[1]["body"], (Json{{"update",
                                   {{{"id", 10}, {"manage_stock", true}, {"stock_quantity", 2}},
                                    {{"id", 11}, {"manage_stock", true}, {"stock_quantity", 0}},
                                    {{"id", 10}, {"regular_price", "12.50"}},
                                    {{"id", 11}, {"regular_price", "10.00"}},
                                    {{"id", 14}, {"regular_price", "6.00"}}}}}));
    // Matched by id to the first answer of that id; a refusal or a missing answer fails the one.
    EXPECT_EQ(u->antwoord["details"],
              (Json{"Winkel: prijs van Rood → 5.00", "Winkel: voorraad van Appel → 2",
                    "Mislukt in de winkel: Peer: Ongeldige prijs", "Winkel: prijs van Appel → 12.50",
                    "Mislukt in de winkel: Peer: Ongeldige prijs", "Mislukt in de winkel: Weg: geen antwoord"}))
        << u->antwoord["details"].dump();
    EXPECT_EQ(u->antwoord["gelukt"], 3);
    EXPECT_EQ(u->antwoord["mislukt"], 3);
    EXPECT_EQ(u->antwoord["samenvatting"], "3 bijgewerkt, 3 mislukt");
    EXPECT_EQ(a.log(), "producten|0|3|3 bijgewerkt, 3 mislukt");
    // A pushed row is refreshed from the shop's answer.
    EXPECT_EQ(a.w.tekst("SELECT Prijs || ':' || VoorraadBeheer || ':' || IFNULL(Voorraad, '-') || ':' || "
                        "GewijzigdInWinkel FROM wooproducten WHERE ID = " + std::to_string(rd)),
              "5.0:0:-:2026-01-02 03:04:05");
    // No own product changed: no product notice, only the web shop's.
    ASSERT_EQ(u->meldingen.size(), 1u);
    EXPECT_EQ(u->meldingen[0].soort, "woo");
}

TEST(WooProductacties, HonderdvijftigInTweeVerzoeken) {
    Acties a;
    Json acties = Json::array();
    for (int i = 1; i <= 150; ++i) {
        a.product(i, "P" + std::to_string(i), i);
        acties.push_back(actie(a.rij(100 + i, i, "P" + std::to_string(i)), "prijs", "naarWinkel"));
    }
    a.shop.batch({}, {}, 2);
    auto u = a.uitvoeren(acties);
    ASSERT_TRUE(u) << u.error();
    const auto b = a.batches();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0]["body"]["update"].size(), 100u);
    EXPECT_EQ(b[1]["body"]["update"].size(), 50u);
    EXPECT_EQ(u->antwoord["gelukt"], 0);
    EXPECT_EQ(u->antwoord["mislukt"], 150);
    ASSERT_EQ(u->antwoord["details"].size(), 1u);
    EXPECT_NE(u->antwoord["details"][0].get<std::string>().find("500"), std::string::npos) << u->antwoord["details"];
    EXPECT_EQ(a.log(), "prijzen|0|0|0 bijgewerkt, 150 mislukt");
}

TEST(WooProductacties, UitDeWinkelZonderSleutels) {
    Acties a;
    // A shop without keys on this computer: own-side actions need none.
    a.w.sql("DELETE FROM woowinkels");
    a.winkel = a.w.winkel(3);
    a.product(1, "A", 1);
    a.product(2, "B", 1);
    a.product(3, "C", 1);
    a.product(4, "BEZET", 1);
    const auto rp = a.rij(10, 1, "Appel", ", Prijs", ", 12.10");
    const auto rv = a.rij(11, 2, "Peer", ", VoorraadBeheer, Voorraad", ", 1, 5");
    const auto rg = a.rij(12, 3, "Kers");
    const auto rn = a.rij(13, std::nullopt, "Nieuw ding", ", Prijs, BtwStatus, VoorraadBeheer, Voorraad",
                          ", NULL, 'none', 1, 4");
    const auto rb = a.rij(14, std::nullopt, "Bezet");
    a.w.sql("UPDATE wooproducten SET SKU = 'bezet' WHERE ID = " + std::to_string(rb));
    a.open_besteld(11, 2);
    a.open_besteld(13, 1);
    auto u = a.uitvoeren({actie(rp, "prijs", "naarZev"), actie(rv, "voorraad", "naarZev"),
                          actie(rg, "voorraad", "naarZev"), actie(rg, "naam", "naarZev"), actie(rn, "nieuw", "naarZev"),
                          actie(rb, "nieuw", "naarZev"), actie(rp, "nieuw", "naarZev"), actie(999, "naam", "naarZev")});
    ASSERT_TRUE(u) << u.error();
    EXPECT_TRUE(a.batches().empty());
    const Json& d = u->antwoord["details"];
    ASSERT_EQ(d.size(), 7u) << d.dump();
    EXPECT_EQ(d[0], "ZEV: prijs van Appel → 12,10");
    EXPECT_EQ(d[1], "ZEV: voorraad van Peer → 7");
    EXPECT_EQ(d[2], "Kers: de winkel houdt geen voorraad bij");
    EXPECT_EQ(d[3], "ZEV: omschrijving → Kers");
    EXPECT_EQ(d[4], "ZEV: nieuw product Nieuw ding");
    EXPECT_EQ(d[5].get<std::string>().rfind("Bezet: ", 0), 0u) << d[5];
    EXPECT_NE(d[5].get<std::string>().find("bezet"), std::string::npos) << d[5];
    EXPECT_EQ(d[6], "Appel: deze actie past niet (meer)");
    EXPECT_EQ(u->antwoord["gelukt"], 4);
    EXPECT_EQ(u->antwoord["mislukt"], 3);

    // 12.10 including 21 % is 10 excluding; the count of 5 in the shop plus 2 open is 7.
    EXPECT_EQ(a.w.tekst("SELECT PrijsExclBTW FROM producten WHERE ProductID = 1"), "10.0");
    EXPECT_EQ(a.w.tekst("SELECT VoorraadBijhouden || ':' || (SELECT Voorraad FROM productvoorraad v WHERE "
                        "v.ProductID = 2) FROM producten WHERE ProductID = 2"),
              "1:7.0");
    EXPECT_EQ(a.w.tekst("SELECT Omschrijving FROM producten WHERE ProductID = 3"), "Kers");
    // The new product: code from the SKU, no price, VAT 0 for a tax status "none", linked,
    // stock 4 + 1 open.
    const auto nieuw = a.w.getal("SELECT ProductID FROM wooproducten WHERE ID = " + std::to_string(rn));
    EXPECT_EQ(a.w.tekst("SELECT ProductCode || ':' || Omschrijving || ':' || PrijsExclBTW || ':' || BtwPercentage || "
                        "':' || VoorraadBijhouden || ':' || (SELECT Voorraad FROM productvoorraad v WHERE v.ProductID "
                        "= p.ProductID) FROM producten p WHERE ProductID = " + std::to_string(nieuw)),
              "SKU13:Nieuw ding:0.0:0.0:1:5.0");
    // One notice per changed product, in order, then ("product", 0), then the web shop's.
    std::string m;
    for (const auto& x : u->meldingen) m += x.soort + ":" + std::to_string(x.id) + " ";
    EXPECT_EQ(m, "product:1 product:2 product:3 product:" + std::to_string(nieuw) + " product:0 woo:0 ");
}

TEST(WooProductacties, MislukteActieLaatNietsHalfs) {
    Acties a;
    a.product(2, "B", 1);
    a.product(3, "C", 1);
    const auto rv = a.rij(11, 2, "Peer", ", VoorraadBeheer, Voorraad", ", 1, 5");
    const auto rg = a.rij(12, 3, "Peer twee");
    a.w.sql("CREATE TRIGGER weiger BEFORE INSERT ON voorraadmutaties BEGIN SELECT RAISE(ABORT, 'vol'); END");
    auto u = a.uitvoeren({actie(rv, "voorraad", "naarZev"), actie(rg, "naam", "naarZev")});
    ASSERT_TRUE(u) << u.error();
    EXPECT_EQ(u->antwoord["details"], (Json{"WooCommerce: vol", "ZEV: omschrijving → Peer twee"}));
    // The stock keeping switched on before the failing count went back with it.
    EXPECT_EQ(a.w.tekst("SELECT group_concat(VoorraadBijhouden || ':' || Omschrijving, ' ') FROM (SELECT * FROM "
                        "producten WHERE ProductID IN (2, 3) ORDER BY ProductID)"),
              "0:Eigen B 0:Peer twee");
}


// A full disk or a failing write met anywhere in carrying out own-side actions. SQLite may then
// have dropped the whole transaction (an I/O error always does): nothing of the run may stay,
// and the failure is the answer. Where only one statement went back, that action fails alone
// and the answer tells exactly which took effect. A small page cache makes SQLite write pages
// out halfway through the run, not only at its commit.
TEST(WooProductacties, OpslagfoutOnderwegLaatNietsHalfs) {
    const FoutVfs vfs;
    constexpr int N = 8;
    lus("carrying out product actions", [&](const Storing& f) -> std::uint64_t {
        WooDb w;
        const std::int64_t winkel = w.winkel(3);  // no keys here: own-side actions need none
        const std::string lang(1500, 'x');        // a page per row, so the cache overflows
        Json acties = Json::array();
        std::vector<std::string> effecten;  // per action, the query that gives 1 when it took effect
        auto shoprij = [&](std::int64_t woo, std::optional<std::int64_t> product, const std::string& naam) {
            w.sql("INSERT INTO wooproducten (WinkelID, WooID, Soort, ProductID, SKU, Naam, Status, VoorraadBeheer, "
                  "Voorraad, OpgehaaldOp) VALUES (" + std::to_string(winkel) + ", " + std::to_string(woo) +
                  ", 'simple', " + (product ? std::to_string(*product) : "NULL") + ", 'SKU" + std::to_string(woo) +
                  "', '" + naam + "', 'publish', 1, 5, '2024-01-01 00:00:00')");
            return w.db().laatste_id();
        };
        w.sql("BEGIN");  // one commit for the whole setting up: every commit waits for the disk
        for (int i = 1; i <= N; ++i) {
            const std::string p = std::to_string(i), naam = "Winkel " + p + " " + lang;
            w.rij("producten", {{"ProductID", i}, {"ProductCode", "P" + p}, {"Omschrijving", "Eigen " + p + " " + lang},
                                {"PrijsExclBTW", 10}, {"BtwPercentage", 21}});
            const auto r = shoprij(100 + i, i, naam);
            acties.push_back(actie(r, "naam", "naarZev"));
            effecten.push_back("SELECT Omschrijving = '" + naam + "' FROM producten WHERE ProductID = " + p);
            acties.push_back(actie(r, "voorraad", "naarZev"));
            effecten.push_back("SELECT VoorraadBijhouden = 1 AND (SELECT count(*) FROM voorraadmutaties m WHERE "
                               "m.ProductID = " + p + ") = 1 FROM producten WHERE ProductID = " + p);
            const auto n = shoprij(200 + i, std::nullopt, "Nieuw " + p + " " + lang);
            acties.push_back(actie(n, "nieuw", "naarZev"));
            effecten.push_back("SELECT ProductID IS NOT NULL FROM wooproducten WHERE ID = " + std::to_string(n));
        }
        w.sql("COMMIT");
        w.sql("PRAGMA cache_size = 10");
        const std::string toestand =
            "SELECT (SELECT group_concat(ProductID || ':' || ProductCode || ':' || substr(Omschrijving, 1, 9) || ':' || "
            "VoorraadBijhouden, ';') FROM (SELECT * FROM producten ORDER BY ProductID)) || '|' || (SELECT count(*) FROM "
            "voorraadmutaties) || '|' || (SELECT group_concat(ID || ':' || IFNULL(ProductID, '-'), ';') FROM (SELECT * "
            "FROM wooproducten ORDER BY ID))";
        const auto voor = w.tekst(toestand);

        std::optional<Uitkomst<WooAntwoord>> u;
        std::uint64_t geteld = 0;
        {
            Wapen wapen(f.n, f.fout, f.blijvend);
            u = w.opdracht("woo_producten_uitvoeren", {{"acties", acties}});
            geteld = schrijffout::geteld();
        }
        EXPECT_EQ(w.db().in_transactie(), false);
        EXPECT_EQ(db_heel(w.staat->pad), "ok");
        if (f.n == 0) {
            EXPECT_TRUE(*u) << u->error();
            if (*u) {
                EXPECT_EQ((*u)->antwoord["gelukt"], 3 * N) << (*u)->antwoord["details"].dump();
            }
            return geteld;
        }
        if (!*u) {
            EXPECT_EQ(w.tekst(toestand), voor) << "failed with \"" << u->error() << "\" but kept changes";
            // Whole again, the next try carries out every action.
            auto weer = w.opdracht("woo_producten_uitvoeren", {{"acties", acties}});
            EXPECT_TRUE(weer) << weer.error();
            if (weer) {
                EXPECT_EQ(weer->antwoord["gelukt"], 3 * N) << weer->antwoord["details"].dump();
            }
            return geteld;
        }
        // Answered: each action took effect exactly when its line says so.
        const Json& d = (*u)->antwoord["details"];
        EXPECT_EQ(d.size(), effecten.size()) << d.dump();
        for (std::size_t k = 0; k < effecten.size() && k < d.size(); ++k)
            EXPECT_EQ(w.getal(effecten[k]) == 1, d[k].get<std::string>().starts_with("ZEV: "))
                << "action " << k << ": " << d[k];
        return geteld;
    }, {.begin = 8, .midden = 24, .eind = 8});
}

}  // namespace
}  // namespace vz::test
