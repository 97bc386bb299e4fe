// The orders list and one order's detail: stands, filters and counters, the VAT percentage
// of a line, and the lookups that fall back instead of failing.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "woo/bestellingen.h"
#include "woo/ophalen.h"
#include "woodb.h"

namespace vz::test {
namespace {

struct Lijst {
    WooDb w;
    std::int64_t winkel = w.winkel(3);
    std::int64_t order(std::int64_t woo, const std::string& status, const std::string& extra = "") {
        // An invoice number without its document: only that the order has one matters here.
        w.sql("PRAGMA foreign_keys = OFF");
        w.sql("INSERT INTO woobestellingen (WinkelID, WooID, Nummer, Status, Datum, OpgehaaldOp, Bedrijf, Voornaam, "
              "Achternaam" +
              std::string(extra.empty() ? "" : ", ") + extra.substr(0, extra.find('=')) + ") VALUES (" +
              std::to_string(winkel) + ", " + std::to_string(woo) + ", '#" + std::to_string(woo) + "', '" + status +
              "', '2025-03-0" + std::to_string(woo % 9 + 1) + " 10:00:00', '2025-03-10 10:00:00', '', ' Zoz', ''" +
              (extra.empty() ? "" : ", " + extra.substr(extra.find('=') + 1)) + ")");
        w.sql("PRAGMA foreign_keys = ON");
        return w.db().laatste_id();
    }
    Json lijst(const Json& args) {
        auto a = w.opdracht("woo_bestellingen", args);
        EXPECT_TRUE(a) << a.error();
        return a ? a->antwoord : Json();
    }
    // "Nummer:Stand:LetOp" per row, newest first.
    std::string standen(const Json& args) {
        Json l = lijst(args);
        std::string uit;
        const auto& k = l["rijen"]["columns"];
        auto kol = [&](const char* n) { return std::find(k.begin(), k.end(), n) - k.begin(); };
        for (const Json& r : l["rijen"]["rows"])
            uit += r[kol("Nummer")].get<std::string>() + ":" + r[kol("Stand")].get<std::string>() + ":" +
                   std::to_string(r[kol("LetOp")].get<int>()) + " ";
        return uit;
    }
};

TEST(WooBestellingen, StandenFiltersEnTellers) {
    Lijst l;
    EXPECT_EQ(l.lijst({})["tellers"], (Json{{"nieuw", 0}, {"gefactureerd", 0}, {"afgehandeld", 0}, {"letOp", 0}}));
    l.w.sql("UPDATE woowinkels SET TeFactureren = 'processing,completed'");
    l.order(1, "processing");
    l.order(2, "process");
    l.order(3, "refunded", "CardsHandle=77");
    l.order(4, "completed", "Afgehandeld=1");
    EXPECT_EQ(l.standen({}), "#1:nieuw:0 ");
    EXPECT_EQ(l.standen({{"filter", 5}}), "#1:nieuw:0 ");
    EXPECT_EQ(l.standen({{"filter", "alle"}}), "#4:afgehandeld:0 #3:gefactureerd:1 #2:wacht:0 #1:nieuw:0 ");
    EXPECT_EQ(l.standen({{"filter", ""}}), l.standen({{"filter", "alle"}}));
    EXPECT_EQ(l.standen({{"filter", "wacht"}}), "#2:wacht:0 ");
    EXPECT_EQ(l.standen({{"filter", "gefactureerd"}}), "#3:gefactureerd:1 ");
    EXPECT_EQ(l.lijst({})["tellers"], (Json{{"nieuw", 1}, {"gefactureerd", 1}, {"afgehandeld", 1}, {"letOp", 1}}));
    Json rij = l.lijst({})["rijen"]["rows"][0];
    EXPECT_EQ(rij[10], "Zoz");  // Naam: the person's name, trimmed

    l.w.sql("UPDATE woowinkels SET TeFactureren = 'completed'");
    EXPECT_EQ(l.standen({{"filter", "alle"}}), "#4:afgehandeld:0 #3:gefactureerd:1 #2:wacht:0 #1:wacht:0 ");
}

WooBestelRegel regel(double excl, double btw, std::int64_t tarief = 0, std::string klasse = "") {
    WooBestelRegel r;
    r.totaal_excl = excl;
    r.btw = btw;
    r.tarief_id = tarief;
    r.klasse = std::move(klasse);
    return r;
}

TEST(WooBestellingen, BtwPercentagePerRegel) {
    Lijst l;
    l.w.sql("DELETE FROM btw");
    for (auto [p, d] : {std::pair{0, 0}, {9, 0}, {21, 1}}) l.w.rij("btw", {{"BtwPercentage", p}, {"IsDefault", d}});
    Db& db = l.w.db();
    const WooPercentages pct = btw_percentages(db);
    EXPECT_EQ(pct.lijst, (std::vector<double>{0, 9, 21}));
    EXPECT_EQ(pct.standaard, 21);
    const auto w = std::to_string(l.winkel);
    l.w.sql("INSERT INTO wootarieven (WinkelID, WooID, Land, Klasse, Tarief, Volgorde) VALUES (" + w +
            ", 1, '', '', 20, 0), (" + w + ", 2, 'NL', '', 6, 9), (" + w + ", 3, 'NL', 'reduced-rate', 9, 0)");
    struct Geval {
        WooBestelRegel r;
        double pct;
        bool uit_winkel;
    };
    for (const auto& g : {Geval{regel(10.00, 2.10), 21, false}, Geval{regel(0.40, 0.04), 9, false},
                          Geval{regel(10.00, 1.50), 15, false}, Geval{regel(10.00, 0.004), 0, false},
                          Geval{regel(10.00, 2.10, 3), 9, true},        // the shop's own rate
                          Geval{regel(10.00, 2.10, 99), 21, false},     // a rate gone from the shop
                          Geval{regel(0, 0, 0, "standard"), 6, false},  // NL beats '' whatever the order
                          Geval{regel(0, 0, 0, "reduced-rate"), 9, false}, Geval{regel(0, 0, 0, "geen"), 21, false}}) {
        auto t = woo_regel_tarief(db, g.r, l.winkel, "NL", pct);
        EXPECT_DOUBLE_EQ(t.pct, g.pct) << g.r.totaal_excl << "/" << g.r.btw << "/" << g.r.klasse;
        EXPECT_EQ(t.uit_winkel, g.uit_winkel);
    }
    EXPECT_EQ(woo_tarief_zoeken(db, l.winkel, "", "BE"), 20);
    EXPECT_EQ(woo_bedrijfsland(db, 3), "NL");  // a company without a country
    EXPECT_EQ(woo_bedrijfsland(db, 999), "NL");
    // A customer's name, or its number where no name can be read.
    l.w.rij("klanten", {{"KlantID", 41}, {"Bedrijfsnaam", "Houtwerk BV"}, {"VolledigeNaam", "Zoz"}});
    EXPECT_EQ(woo_klantnaam(db, 41), "Houtwerk BV - Zoz");
    EXPECT_EQ(woo_klantnaam(db, 42), "42");  // no such customer
    // The file's name is made from columns that are never NULL, so a table of the same name in
    // the temporary schema (which unqualified names reach first) stands in for one with a NULL
    // name, and then for one whose query fails.
    l.w.sql("CREATE TEMP TABLE klanten (KlantID INTEGER PRIMARY KEY, Naam TEXT)");
    l.w.sql("INSERT INTO temp.klanten VALUES (41, 'Ander'), (42, NULL)");
    EXPECT_EQ(woo_klantnaam(db, 41), "Ander");
    EXPECT_EQ(woo_klantnaam(db, 42), "42");
    l.w.sql("DROP TABLE temp.klanten");
    l.w.sql("CREATE TEMP TABLE klanten (KlantID INTEGER PRIMARY KEY)");
    EXPECT_EQ(woo_klantnaam(db, 41), "41");
    l.w.sql("DROP TABLE temp.klanten");
    EXPECT_EQ(woo_klantnaam(db, 41), "Houtwerk BV - Zoz");
}

TEST(WooBestellingen, DetailZoalsDeFactuurHetWordt) {
    Lijst l;
    l.w.rij("klanten", {{"KlantID", 8}, {"VolledigeNaam", "Jan Smit"}, {"IsAktieveKlant", 1}});
    l.w.rij("klantemail", {{"KlantID", 8}, {"Email", "jan@smit.nl"}});
    auto id = l.order(1, "processing", "Email='jan@smit.nl'");
    l.w.sql("INSERT INTO woobestelregels (BestellingID, Volgorde, Soort, Omschrijving, Subtotaal, TotaalExcl, Btw) "
            "VALUES (" + std::to_string(id) + ", 1, 'verzending', 'Post', 5, 5, 1.05), (" + std::to_string(id) +
            ", 2, 'product', 'Stoel', 100, 90, 18.9)");
    auto a = met_taal(EN, [&] { return l.w.opdracht("woo_bestelling", {{"id", id}}); });
    ASSERT_TRUE(a) << a.error();
    const Json& d = a->antwoord;
    EXPECT_EQ(d["kop"]["Nummer"], "#1");
    ASSERT_EQ(d["regels"].size(), 2u);
    EXPECT_EQ(d["regels"][0]["omschrijving"], "Stoel");  // products first
    EXPECT_EQ(d["regels"][0]["korting"], 10.0);
    EXPECT_EQ(d["regels"][0]["incl"], 108.9);
    EXPECT_EQ(d["regels"][0]["pct"], 21.0);
    EXPECT_EQ(d["totaalExcl"], 95.0);
    EXPECT_EQ(d["totaalBtw"], 19.95);
    EXPECT_EQ(d["klant"], (Json{{"id", 8}, {"naam", "Jan Smit"}, {"hoe", "email"}, {"hoeTekst", "found by email address"}}));
    EXPECT_EQ(d["factuur"], nullptr);
    EXPECT_EQ(d["teFactureren"], true);

    // A linked customer is shown as linked; once deleted it reads as absent and the search runs again.
    l.w.sql("UPDATE woobestellingen SET KlantID = 8");
    a = l.w.opdracht("woo_bestelling", {{"id", id}});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->antwoord["klant"]["hoe"], "gekoppeld");
    EXPECT_EQ(a->antwoord["klant"]["hoeTekst"], "al gekoppeld");
    l.w.sql("PRAGMA foreign_keys = OFF");
    l.w.sql("DELETE FROM klantemail; DELETE FROM klanten");
    l.w.sql("PRAGMA foreign_keys = ON");
    a = l.w.opdracht("woo_bestelling", {{"id", id}});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->antwoord["klant"], nullptr);

    auto weg = met_taal(EN, [&] { return l.w.opdracht("woo_bestelling", {{"id", 999}}); });
    ASSERT_FALSE(weg);
    EXPECT_EQ(weg.error(), "This order no longer exists.");
}

}  // namespace
}  // namespace vz::test
