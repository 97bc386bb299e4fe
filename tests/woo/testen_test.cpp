// The connection test against the stand-in shop: what it stores and logs, what a refusing
// or half-blocked shop gives, and that no request runs under the state lock.
#include <future>

#include <gtest/gtest.h>

#include "kern/taal.h"
#include "nepwinkel.h"
#include "tools/afwachten.h"
#include "woodb.h"

namespace vz::test {
namespace {

// Reads the log through its own opdracht instead of by SQL, and gives a JSON null when that fails
// or no row exists. The tests address the columns by position: 3 kind, 4 success, 6 summary, 7 the
// details as JSON text, 8 the user.
Json log_rij(WooDb& w) {
    auto a = w.opdracht("woo_logboek");
    EXPECT_TRUE(a) << a.error();
    if (!a || a->antwoord["rows"].empty()) return nullptr;
    return a->antwoord["rows"][0];
}

TEST(WooTesten, InOrdeOpgeslagenEnGelogd) {
    ZonderProxy zp;
    NepWinkel shop;
    // The shop sends its name HTML-escaped; the answer, the details and the stored name must all
    // hold the plain "A & B".
    shop.route("/wp-json", {200, R"({"name":"A &amp; B"})"});
    shop.route("/settings/general/woocommerce_currency", {200, R"({"id":"woocommerce_currency","value":"EUR"})"});
    shop.route("/settings/tax/woocommerce_prices_include_tax", {200, R"({"value":"yes"})"});
    WooDb w;
    auto id = w.winkel_met_sleutels(3, shop.adres);
    // Starts from 0, so the 1 found afterwards can only come from the shop's "yes".
    w.sql("UPDATE woowinkels SET PrijzenInclBtw = 0 WHERE ID = " + std::to_string(id));
    auto a = met_taal(NL, [&] { return w.opdracht("woo_testen"); });
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord, (Json{{"ok", true},
                                 {"test", {{"winkelNaam", "A & B"}, {"valuta", "EUR"}, {"prijzenInclBtw", true}}},
                                 {"details", {"Winkel: A & B", "Valuta: EUR", "Prijzen in de winkel zijn incl. btw"}}}));
    EXPECT_TRUE(a->meldingen.empty());
    EXPECT_EQ(w.tekst("SELECT WinkelNaam FROM woowinkels"), "A & B");
    EXPECT_EQ(w.getal("SELECT PrijzenInclBtw FROM woowinkels"), 1);
    EXPECT_EQ(w.getal("SELECT Gecontroleerd IS NOT NULL FROM woowinkels"), 1);
    Json rij = log_rij(w);
    EXPECT_EQ(rij[3], "verbinding");
    EXPECT_EQ(rij[4], 1);
    EXPECT_EQ(rij[6], "Verbinding getest: in orde");
    EXPECT_EQ(Json::parse(rij[7].get<std::string>()), a->antwoord["details"]);
    EXPECT_EQ(rij[8], "Tester");
    auto r = shop.verzoeken();
    // One request for an order, one for the site index and one for each of the two settings.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].target, "/wp-json/wc/v3/orders?per_page=1");
    EXPECT_EQ(r[1].target, "/wp-json");
    EXPECT_EQ(r[1].autorisatie, "");  // the site index is asked without keys
}

TEST(WooTesten, GeweigerdeSleutelsGelogd) {
    ZonderProxy zp;
    NepWinkel shop;
    shop.vast(NepAntwoord{401, R"({"message":"Consumer key is invalid."})"});
    WooDb w;
    w.winkel_met_sleutels(3, shop.adres);
    auto a = met_taal(NL, [&] { return w.opdracht("woo_testen", {{"bedrijf", 3}}); });
    ASSERT_FALSE(a);
    // The shop's own message is put in brackets without its closing full stop, which is why
    // "invalid." becomes "invalid).".
    EXPECT_TRUE(a.error().starts_with("De winkel weigert de sleutels (Consumer key is invalid).")) << a.error();
    Json rij = log_rij(w);
    EXPECT_EQ(rij[4], 0);
    EXPECT_EQ(rij[6], "Verbinding getest: mislukt");
    EXPECT_EQ(Json::parse(rij[7].get<std::string>()), Json::array({a.error()}));
    // A refused test is logged but does not count as a check, so the moment stays empty.
    EXPECT_EQ(w.getal("SELECT Gecontroleerd IS NULL FROM woowinkels"), 1);
}

// Once the orders request succeeds, a refused index or setting does not fail the test. What could
// not be read is left out of the answer and the details, and a name stored earlier is kept.
TEST(WooTesten, GeblokkeerdeInformatie) {
    ZonderProxy zp;
    NepWinkel shop;
    shop.route("/wp-json", {403, "<html>nee</html>", "text/html"});
    shop.route("/settings/general/woocommerce_currency", {403, R"({"message":"Geen recht."})"});
    shop.route("/settings/tax/woocommerce_prices_include_tax", {200, R"({"value":"no"})"});
    WooDb w;
    auto id = w.winkel_met_sleutels(3, shop.adres);
    w.sql("UPDATE woowinkels SET WinkelNaam = 'Oud' WHERE ID = " + std::to_string(id));
    auto a = met_taal(NL, [&] { return w.opdracht("woo_testen"); });
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord["test"], (Json{{"prijzenInclBtw", false}}));
    EXPECT_EQ(a->antwoord["details"], Json::array({"Prijzen in de winkel zijn excl. btw"}));
    EXPECT_EQ(w.tekst("SELECT WinkelNaam FROM woowinkels"), "Oud");
    EXPECT_EQ(w.getal("SELECT PrijzenInclBtw FROM woowinkels"), 0);
}

// The check's moment, the shop's name and its way of pricing are stored together: when the
// last of them cannot be written, the first two stay as they were.
TEST(WooTesten, OpslaanInEenKeer) {
    ZonderProxy zp;
    NepWinkel shop;
    shop.route("/wp-json", {200, R"({"name":"Nieuwe naam"})"});
    shop.route("/settings/tax/woocommerce_prices_include_tax", {200, R"({"value":"no"})"});
    WooDb w;
    auto id = w.winkel_met_sleutels(3, shop.adres);
    w.sql("UPDATE woowinkels SET WinkelNaam = 'Oud', PrijzenInclBtw = 1 WHERE ID = " + std::to_string(id));
    // UPDATE OF fires as soon as a statement sets the column, even to the same value, so the
    // trigger has to come after the UPDATE above.
    w.sql("CREATE TRIGGER weiger BEFORE UPDATE OF PrijzenInclBtw ON woowinkels BEGIN SELECT RAISE(ABORT, 'geweigerd'); "
          "END");
    auto a = met_taal(NL, [&] { return w.opdracht("woo_testen"); });
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "WooCommerce: geweigerd");
    // The '-' stands for a Gecontroleerd that is still NULL.
    EXPECT_EQ(w.tekst("SELECT IFNULL(Gecontroleerd, '-') || '|' || WinkelNaam || '|' || PrijzenInclBtw FROM woowinkels"),
              "-|Oud|1");
    EXPECT_FALSE(w.db().in_transactie());
}

// Without a shop or its keys the opdracht stops with its own message for each case and leaves no
// log row, unlike keys that the shop refuses.
TEST(WooTesten, ZonderWinkelOfSleutelsNietsGelogd) {
    WooDb w;
    auto geen = met_taal(EN, [&] { return w.opdracht("woo_testen"); });
    ASSERT_FALSE(geen);
    EXPECT_EQ(geen.error(), "No web shop has been set up yet (Settings → WooCommerce).");
    w.winkel(3, "https://winkel.example");
    auto sleutelloos = met_taal(EN, [&] { return w.opdracht("woo_testen"); });
    ASSERT_FALSE(sleutelloos);
    EXPECT_EQ(sleutelloos.error(), "The web shop keys are missing on this computer (Settings → WooCommerce).");
    EXPECT_EQ(w.getal("SELECT count(*) FROM woologboek"), 0);
}

// While the shop keeps the test waiting, the state lock is free for every other opdracht.
TEST(WooTesten, GeenVerzoekOnderHetSlot) {
    ZonderProxy zp;
    NepWinkel shop;
    WooDb w;
    w.winkel_met_sleutels(3, shop.adres);
    shop.hangen(true);
    // launch::async forces a thread of its own; a deferred call would not start before get(), and
    // the wait below would see no request.
    auto bezig = std::async(std::launch::async, [&] { return w.opdracht("woo_testen"); });
    ASSERT_TRUE(afwachten([&] { return !shop.verzoeken().empty(); }));
    // Tried repeatedly, because the lock may be held for a moment; one successful try while the
    // shop still hangs is enough.
    bool vrij = afwachten([&] {
        if (!w.staat->slot.try_lock()) return false;
        w.staat->slot.unlock();
        return true;
    });
    // Let the shop answer before checking anything: get() waits for the opdracht, which waits for
    // the shop.
    shop.hangen(false);
    EXPECT_TRUE(vrij);
    auto a = bezig.get();
    EXPECT_TRUE(a) << a.error();
}

}  // namespace
}  // namespace vz::test
