// The sub-dispatcher: the tables it makes or converts first, the arguments it reads itself,
// unknown names and the notices of a reply.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "woo/winkel.h"
#include "woodb.h"

namespace vz::test {
namespace {


constexpr const char* ZEVEN = "('woowinkels', 'woobestellingen', 'woobestelregels', 'wooproducten', 'wooklanten', "
                              "'wootarieven', 'woologboek')";

TEST(WooOpdracht, NamenEnArgumenten) {
    WooDb w;
    w.winkel(3);
    struct Geval {
        const char* naam;
        Json args;
        std::string antwoord;
    };
    const Geval gevallen[] = {
        {"woo_Testen", Json::object(), "Onbekend commando: woo_Testen"},
        {"woo_onbekend", Json::object(), "Onbekend commando: woo_onbekend"},
        {"woo_", Json::object(), "Onbekend commando: woo_"},
        {"woo_bestelling", {{"id", 5.0}}, "id ontbreekt"},
        {"woo_bestelling", {{"id", "5"}}, "id ontbreekt"},
        {"woo_bestelling", Json::array(), "id ontbreekt"},
        // -5 passes the check and reaches the handler, which knows no such order.
        {"woo_bestelling", {{"id", -5}}, "This order no longer exists."},
        {"woo_sleutels_wissen", {{"bedrijf", "3"}}, "bedrijf ontbreekt"},
        {"woo_sleutels_wissen", {{"bedrijf", 3.0}}, "bedrijf ontbreekt"},
        {"woo_sleutels_wissen", {{"bedrijf", 18446744073709551615u}}, "bedrijf ontbreekt"},
    };
    for (const auto& g : gevallen) {
        auto a = met_taal(EN, [&] { return w.opdracht(g.naam, g.args); });
        ASSERT_FALSE(a) << g.naam << " " << g.args.dump();
        EXPECT_EQ(a.error(), g.antwoord) << g.naam << " " << g.args.dump();
    }
}

TEST(WooOpdracht, BedrijfAlsGetalOfAfwezig) {
    WooDb w;
    auto drie = w.winkel(3), zeven = w.winkel(7);
    w.sql("INSERT INTO woologboek (WinkelID, Begin, Soort) VALUES (" + std::to_string(drie) +
          ", '2026-01-01 10:00:00', 'verbinding'), (" + std::to_string(zeven) + ", '2026-01-01 10:00:00', 'factuur')");
    struct Geval {
        Json bedrijf;
        const char* soort;
    };
    for (const auto& g : {Geval{7, "factuur"}, Geval{"7", "verbinding"}, Geval{7.0, "verbinding"},
                          Geval{nullptr, "verbinding"}, Geval{-7, ""}}) {
        auto a = met_taal(NL, [&] { return w.opdracht("woo_logboek", {{"bedrijf", g.bedrijf}}); });
        if (std::string(g.soort).empty()) {
            ASSERT_FALSE(a);
            EXPECT_EQ(a.error(), "Er is nog geen webwinkel ingesteld (Instellingen → WooCommerce).");
            continue;
        }
        ASSERT_TRUE(a) << a.error();
        ASSERT_EQ(a->antwoord["rows"].size(), 1u) << g.bedrijf.dump();
        EXPECT_EQ(a->antwoord["rows"][0][3], g.soort) << g.bedrijf.dump();
        EXPECT_TRUE(a->meldingen.empty());  // reading changes nothing
    }
}

TEST(WooOpdracht, TabellenGemaaktBijEersteOpdracht) {
    WooDb w;
    w.sql("PRAGMA foreign_keys = OFF; DROP TABLE woologboek; DROP TABLE wooklanten; DROP TABLE wootarieven; "
          "DROP TABLE wooproducten; DROP TABLE woobestelregels; DROP TABLE woobestellingen; DROP TABLE woowinkels; "
          "PRAGMA foreign_keys = ON");
    ASSERT_EQ(w.getal(std::string("SELECT count(*) FROM sqlite_master WHERE name IN ") + ZEVEN), 0);

    // A name that is none of the fifteen changes nothing.
    w.db().schema_vergrendelen(false);
    auto onbekend = w.opdracht("woo_orders");
    ASSERT_FALSE(onbekend);
    EXPECT_EQ(onbekend.error(), "Onbekend commando: woo_orders");
    EXPECT_EQ(w.getal(std::string("SELECT count(*) FROM sqlite_master WHERE name IN ") + ZEVEN), 0);

    // Without the upgrade layer's work the link says the database does not know it.
    w.tabellen = nullptr;
    auto zonder = met_taal(NL, [&] { return w.opdracht("woo_logboek"); });
    ASSERT_FALSE(zonder);
    EXPECT_TRUE(zonder.error().starts_with("Deze database kent de WooCommerce-koppeling nog niet")) << zonder.error();

    w.tabellen = &woo_tabellen_v32;
    auto a = met_taal(NL, [&] { return w.opdracht("woo_logboek"); });
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "Er is nog geen webwinkel ingesteld (Instellingen → WooCommerce).");
    EXPECT_EQ(w.getal(std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ") + ZEVEN), 7);
}

TEST(WooOpdracht, OudeTabelOmgezetNaastDeZeven) {
    WooDb w;
    w.sql("CREATE TABLE woosettings (WebsiteURL TEXT, KlantSleutel TEXT, KlantGeheim TEXT); "
          "INSERT INTO woosettings VALUES ('http://winkel.example/', 'ck_oud', 'cs_oud')");
    w.db().schema_vergrendelen(false);
    auto a = w.opdracht("woo_logboek");
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord["rows"], Json::array());
    EXPECT_EQ(w.getal("SELECT count(*) FROM sqlite_master WHERE name = 'woosettings'"), 0);
    EXPECT_EQ(w.tekst("SELECT Url FROM woowinkels WHERE CompanyID = 3"), "http://winkel.example");
    EXPECT_EQ(w.tekst("SELECT SleutelUitVeldorix FROM woowinkels WHERE CompanyID = 3"), "ck_oud\ncs_oud");

    // That address would carry the keys in the clear: refused before any key is read.
    auto winkel = woo_gereed_controleren(w.db(), std::nullopt);
    ASSERT_TRUE(winkel) << winkel.error();
    auto v = met_taal(NL, [&] { return woo_sleutels_lezen(w.db(), *winkel); });
    ASSERT_FALSE(v);
    EXPECT_TRUE(v.error().starts_with("Het winkeladres moet met https:// beginnen")) << v.error();
    EXPECT_EQ(w.tekst("SELECT SleutelUitVeldorix FROM woowinkels WHERE CompanyID = 3"), "ck_oud\ncs_oud");
    auto bos = sleutelbos_lezen(woo_sleutel_doel(winkel->sleutel_id));
    ASSERT_TRUE(bos);
    EXPECT_FALSE(*bos);
}

// A conversion that fails leaves the database as it was, and no handler runs.
Uitkomst<Json> halve_omzetting(Db& db) {
    if (auto r = db.exec("CREATE TABLE woohalf (x INTEGER); DROP TABLE woosettings"); !r) return fout(r.error());
    return fout("WooCommerce: kapot");
}

TEST(WooOpdracht, MisluktOmzettenRoltTerug) {
    WooDb w;
    w.sql("CREATE TABLE woosettings (WebsiteURL TEXT)");
    w.db().schema_vergrendelen(false);
    w.tabellen = &halve_omzetting;
    auto a = w.opdracht("woo_logboek");
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "WooCommerce: kapot");
    EXPECT_EQ(w.getal("SELECT count(*) FROM sqlite_master WHERE name IN ('woohalf', 'woosettings')"), 1);
    EXPECT_FALSE(w.db().in_transactie());
}

TEST(WooOpdracht, VergiftigdSlot) {
    WooDb w;
    w.staat->slot.vergiftigen();
    auto a = w.opdracht("woo_logboek");
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "poisoned lock: another task failed inside");
}

TEST(WooOpdracht, VoorvoegselGeregistreerd) {
    ArmRegister r;
    registreer_woo(r, &woo_tabellen_v32);
    EXPECT_NE(r.zoeken("woo_"), nullptr);
    EXPECT_NE(r.zoeken("woo_logboek"), nullptr);
    EXPECT_EQ(r.zoeken("woo"), nullptr);
}

}  // namespace
}  // namespace vz::test
