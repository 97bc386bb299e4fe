// The shop settings: the address and key checks, the options as stored, keys that reach the
// credential store and nowhere else, the list of companies, and removing keys.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "kern/taal.h"
#include "nepwinkel.h"
#include "platform/sleutelbos.h"
#include "woo/instellingen.h"
#include "woo/winkel.h"
#include "woodb.h"

namespace vz::test {
namespace {

const std::string SLEUTEL = "ck_0123456789abcdef0123";
// Key and secret are each 23 characters: a prefix of 3 and 20 more. The key ends in "0123", which
// is the part the answer may show as sleutelEind.
const std::string GEHEIM = "cs_fedcba9876543210fedc";

// A company without a shop gives null, while a company missing from the list gives the text "geen
// bedrijf". A check for null therefore can't pass because the company itself was left out.
Json winkel_van(const Json& antwoord, std::int64_t bedrijf) {
    for (const auto& b : antwoord["bedrijven"])
        if (b["bedrijf"] == bedrijf) return b["winkel"];
    return "geen bedrijf";
}

// Reads raw bytes, since a database file isn't text. A file that can't be opened gives an empty
// string, in which no key is found.
std::string bestand(const std::string& pad) {
    std::ifstream f(pad, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Members are built from top to bottom: the proxy variables are gone before the shop starts
// listening and before a command sends a request. They are destroyed in reverse, so the database
// goes while the shop still answers.
struct Winkelproef : ::testing::Test {
    ZonderProxy zp;
    NepWinkel shop;
    WooDb w;
    Winkelproef() {
        // These two answers make a connection test succeed: the name of the shop, and whether its
        // prices include VAT. Here they don't, which SleutelsAlleenNaEenGeslaagdeTest plays
        // against the value the caller sends.
        shop.route("/wp-json", {200, R"({"name":"Proefwinkel"})"});
        shop.route("/settings/tax/woocommerce_prices_include_tax", {200, R"({"value":"no"})"});
        w.klok.seconden = [] { return std::int64_t{1767268800}; };  // 2026-01-01 12:00 UTC
    }
    // Fills in company 3 unless the case names another, and fixes the language for the call,
    // because the expected messages are compared as text.
    Uitkomst<WooAntwoord> opslaan(Json args, Taal taal = NL) {
        if (!args.contains("bedrijf")) args["bedrijf"] = 3;
        return met_taal(taal, [&] { return w.opdracht("woo_opslaan", args); });
    }
};

TEST_F(Winkelproef, Adressen) {
    struct Geval {
        const char* url;
        std::string uitkomst;  // the stored Url, or the message
        bool gelukt;
    };
    const Geval gevallen[] = {
        {"winkel.nl/", "https://winkel.nl", true},
        {" https://winkel.nl/wp-json/wc/v3/ ", "https://winkel.nl", true},
        {"http://localhost:8080", "http://localhost:8080", true},
        {"http://127.0.0.1", "http://127.0.0.1", true},
        {"http://[::1]:8080", "http://[::1]:8080", true},
        {"", "", true},
        {"http://shop.example.com",
         "Het winkeladres moet met https:// beginnen: WooCommerce geeft de sleutels alleen over een beveiligde "
         "verbinding.",
         false},
        {"https://localhost", "\"https://localhost\" is geen geldig winkeladres.", false},
        {"https://mijn winkel.nl", "\"https://mijn winkel.nl\" is geen geldig winkeladres.", false},
        {"https://winkel", "\"https://winkel\" is geen geldig winkeladres.", false},
    };
    for (const auto& g : gevallen) {
        // No keys are sent, so nothing is asked of these addresses and they needn't exist.
        auto a = opslaan({{"url", g.url}});
        ASSERT_EQ(a.has_value(), g.gelukt) << g.url << ": " << (a ? "" : a.error());
        if (g.gelukt) {
            // Every case saves to company 3, so this reads the one row that each success
            // overwrites.
            EXPECT_EQ(w.tekst("SELECT Url FROM woowinkels WHERE CompanyID = 3"), g.uitkomst);
            EXPECT_EQ(a->meldingen.size(), 1u);
            EXPECT_EQ(a->meldingen[0].soort, "woo");
        } else {
            EXPECT_EQ(a.error(), g.uitkomst);
        }
    }
}

TEST_F(Winkelproef, SleutelsAlleenNaEenGeslaagdeTest) {
    struct Geval {
        Json args;
        std::string melding;
    };
    // Half a pair, a key that is too short (19 characters), a wrong prefix, and a good pair
    // without an address. Each has a flaw of its own, so the message shows which check refused it.
    const Geval gevallen[] = {
        {{{"url", shop.adres}, {"sleutel", SLEUTEL}}, "Vul zowel de consumer key als de consumer secret in."},
        {{{"url", shop.adres}, {"geheim", GEHEIM}}, "Vul zowel de consumer key als de consumer secret in."},
        {{{"url", shop.adres}, {"sleutel", "ck_0123456789abcdef"}, {"geheim", GEHEIM}}, "Een WooCommerce-sleutel"},
        {{{"url", shop.adres}, {"sleutel", "xx_0123456789abcdef0123"}, {"geheim", GEHEIM}}, "Een WooCommerce-sleutel"},
        {{{"url", ""}, {"sleutel", SLEUTEL}, {"geheim", GEHEIM}}, "Vul eerst het adres van de webwinkel in."},
    };
    for (const auto& g : gevallen) {
        auto a = opslaan(g.args);
        ASSERT_FALSE(a) << g.args.dump();
        // Only the beginning is compared, as the message about the form of a key goes on after
        // these words.
        EXPECT_TRUE(a.error().starts_with(g.melding)) << a.error();
    }
    // The refusals come before any network traffic: a malformed key never leaves for the shop.
    EXPECT_TRUE(shop.verzoeken().empty());
    // The key-form message names both prefixes in every language.
    for (Taal t : {NL, EN, DE}) {
        auto a = opslaan({{"url", shop.adres}, {"sleutel", "ck_kort"}, {"geheim", GEHEIM}}, t);
        ASSERT_FALSE(a);
        EXPECT_NE(a.error().find("\"ck_\""), std::string::npos) << a.error();
        EXPECT_NE(a.error().find("\"cs_\""), std::string::npos) << a.error();
    }

    // A failing test stores nothing, not even a shop row.
    shop.vast(NepAntwoord{401, R"({"message":"Consumer key is invalid."})"});
    auto mis = opslaan({{"url", shop.adres}, {"sleutel", SLEUTEL}, {"geheim", GEHEIM}});
    ASSERT_FALSE(mis);
    EXPECT_TRUE(mis.error().starts_with("De winkel weigert de sleutels")) << mis.error();
    EXPECT_EQ(w.getal("SELECT count(*) FROM woowinkels"), 0);

    // Lifts the fixed answer, so the routes set by the fixture count again.
    shop.vast(std::nullopt);
    // The slash and the spaces around the keys must be gone from what is stored: the log line
    // below holds the bare address, and the credential store the bare keys.
    auto a = opslaan({{"url", shop.adres + "/"}, {"sleutel", " " + SLEUTEL}, {"geheim", GEHEIM + " "},
                      {"prijzenInclBtw", true}});
    ASSERT_TRUE(a) << a.error();
    Json winkel = winkel_van(a->antwoord, 3);
    EXPECT_EQ(winkel["heeftSleutels"], true);
    EXPECT_EQ(winkel["sleutelEind"], "0123");
    EXPECT_EQ(winkel["winkelNaam"], "Proefwinkel");
    EXPECT_EQ(winkel["prijzenInclBtw"], false);  // the shop says its prices exclude VAT
    EXPECT_TRUE(winkel["gecontroleerd"].is_string());
    EXPECT_EQ(a->antwoord["ingesteld"], true);
    // The name of the entry is written out here instead of asked from woo_sleutel_doel. Changing
    // that name would leave keys already stored under the old one unfound, and this line then
    // fails.
    auto bos = sleutelbos_lezen(w.sleutelbos.bos, "VELDORIX ZEV WooCommerce " + w.sleutel_id(winkel["id"]));
    // Two separate questions: did the read succeed, and was there an entry.
    ASSERT_TRUE(bos && *bos);
    EXPECT_EQ(**bos, SLEUTEL + "\n" + GEHEIM);
    auto log = w.opdracht("woo_logboek");
    ASSERT_TRUE(log) << log.error();
    EXPECT_EQ(log->antwoord["rows"][0][6], "Sleutels opgeslagen en verbinding getest (" + shop.adres + ")");

    // Nowhere in the database file or its journal.
    for (const char* deel : {"", "-wal"}) {
        std::string inhoud = bestand(w.t.pad.string() + deel);
        EXPECT_EQ(inhoud.find(SLEUTEL), std::string::npos) << deel;
        EXPECT_EQ(inhoud.find(GEHEIM), std::string::npos) << deel;
    }

    // Both fields empty keep the keys and the test's outcome, and ask the shop nothing.
    shop.vergeten();
    const auto gecontroleerd = winkel["gecontroleerd"];
    auto zonder = opslaan({{"url", shop.adres}});
    ASSERT_TRUE(zonder) << zonder.error();
    EXPECT_TRUE(shop.verzoeken().empty());
    EXPECT_EQ(winkel_van(zonder->antwoord, 3)["sleutelEind"], "0123");
    EXPECT_EQ(winkel_van(zonder->antwoord, 3)["gecontroleerd"], gecontroleerd);
    EXPECT_EQ(winkel_van(zonder->antwoord, 3)["winkelNaam"], "Proefwinkel");

    // New keys that the shop refuses: nothing changes, and the failed test is in the log book
    // of the shop, as the test button writes it.
    shop.vast(NepAntwoord{401, R"({"message":"Consumer key is invalid."})"});
    // Well formed, so it passes the form check and it is the shop that refuses it.
    const std::string ander = "ck_ffffffffffffffffffff";
    auto geweigerd = opslaan({{"url", shop.adres}, {"sleutel", ander}, {"geheim", GEHEIM}});
    ASSERT_FALSE(geweigerd);
    log = w.opdracht("woo_logboek");
    ASSERT_TRUE(log) << log.error();
    // Refers into log, so log must not be assigned again while rij is in use.
    const Json& rij = log->antwoord["rows"][0];
    EXPECT_EQ(rij[3], "verbinding");
    EXPECT_EQ(rij[4], 0);
    EXPECT_EQ(rij[6], "Verbinding getest: mislukt");
    // The details column is itself JSON text: a list that holds the same message the caller got.
    EXPECT_EQ(Json::parse(rij[7].get<std::string>()), Json::array({geweigerd.error()}));
    bos = sleutelbos_lezen(w.sleutelbos.bos, "VELDORIX ZEV WooCommerce " + w.sleutel_id(winkel["id"]));
    ASSERT_TRUE(bos && *bos);
    EXPECT_EQ(**bos, SLEUTEL + "\n" + GEHEIM);
    EXPECT_EQ(w.tekst("SELECT Gecontroleerd FROM woowinkels"), gecontroleerd.get<std::string>());
}

TEST_F(Winkelproef, Opties) {
    struct Geval {
        Json args;
        std::string te_factureren;  // stored, or the message
    };
    // Unknown words and values that aren't text are dropped, spaces are trimmed and the given
    // order stays. A list with nothing usable left is refused, but a missing list, or a value that
    // isn't a list, gives the default. That default replaces the "completed,processing" stored by
    // the first case.
    const Geval gevallen[] = {
        {{{"teFactureren", {"completed", " processing ", "shipped", 7}}}, "completed,processing"},
        {{{"teFactureren", Json::array()}}, "Kies minstens één status waarbij een bestelling gefactureerd kan worden."},
        {{{"teFactureren", {"shipped"}}}, "Kies minstens één status waarbij een bestelling gefactureerd kan worden."},
        {{{"teFactureren", "completed"}}, "processing,completed"},
        {Json::object(), "processing,completed"},
    };
    for (const auto& g : gevallen) {
        auto a = opslaan(g.args);
        // The comma tells the two kinds of case apart: each stored value here has two statuses,
        // and the message has no comma. A case with a single status would be taken for a message.
        if (g.te_factureren.find(',') == std::string::npos) {
            ASSERT_FALSE(a) << g.args.dump();
            EXPECT_EQ(a.error(), g.te_factureren);
        } else {
            ASSERT_TRUE(a) << a.error();
            EXPECT_EQ(w.tekst("SELECT TeFactureren FROM woowinkels"), g.te_factureren) << g.args.dump();
        }
    }
    // Values are matched exactly: "Vandaag" with a capital isn't "vandaag" and becomes
    // "bestelling", and the text "nee" isn't a boolean, so the prices stay marked as including
    // VAT.
    ASSERT_TRUE(opslaan({{"factuurDatum", "Vandaag"}, {"klantenAanmaken", false}, {"prijzenInclBtw", "nee"}}));
    EXPECT_EQ(w.tekst("SELECT FactuurDatum FROM woowinkels"), "bestelling");
    EXPECT_EQ(w.getal("SELECT KlantenAanmaken FROM woowinkels"), 0);
    EXPECT_EQ(w.getal("SELECT PrijzenInclBtw FROM woowinkels"), 1);
    ASSERT_TRUE(opslaan({{"factuurDatum", "vandaag"}}));
    EXPECT_EQ(w.tekst("SELECT FactuurDatum FROM woowinkels"), "vandaag");

    // The orders-from date: 30 days back on the first save, kept after, and checked.
    EXPECT_EQ(w.tekst("SELECT BestellingenVanaf FROM woowinkels"), "2025-12-02");
    // Moves the clock to May 2026. A date worked out anew would fall in April 2026, so finding
    // 2025-12-02 again proves that a blank field keeps the stored date.
    w.klok.seconden = [] { return std::int64_t{1780000000}; };
    ASSERT_TRUE(opslaan({{"bestellingenVanaf", " "}}));
    EXPECT_EQ(w.tekst("SELECT BestellingenVanaf FROM woowinkels"), "2025-12-02");
    // A real leap day, with spaces to trim. The refused ones below have the wrong order, a day
    // that doesn't exist and a month of one digit.
    ASSERT_TRUE(opslaan({{"bestellingenVanaf", " 2024-02-29 "}}));
    EXPECT_EQ(w.tekst("SELECT BestellingenVanaf FROM woowinkels"), "2024-02-29");
    for (const char* fout : {"31-12-2024", "2024-02-30", "2024-2-03"}) {
        auto a = opslaan({{"bestellingenVanaf", fout}});
        ASSERT_FALSE(a) << fout;
        EXPECT_EQ(a.error(), "Ongeldige datum bij \"bestellingen vanaf\".");
    }

    // A changed address starts the fetching again; the same address keeps its place.
    ASSERT_TRUE(opslaan({{"url", "https://a.example"}}));
    w.sql("UPDATE woowinkels SET LaatstOpgehaald = '2026-01-01 10:00:00'");
    // Differs from the stored address only by the slash, so the comparison has to be made after
    // the address is tidied.
    ASSERT_TRUE(opslaan({{"url", "https://a.example/"}}));
    EXPECT_EQ(w.tekst("SELECT LaatstOpgehaald FROM woowinkels"), "2026-01-01 10:00:00");
    ASSERT_TRUE(opslaan({{"url", "https://b.example"}}));
    EXPECT_EQ(w.tekst("SELECT LaatstOpgehaald FROM woowinkels"), std::nullopt);
}

TEST_F(Winkelproef, LijstWissenEnFouten) {
    auto leeg = w.opdracht("woo_instellingen");
    ASSERT_TRUE(leeg) << leeg.error();
    // The whole answer is compared, so companies without a shop must be listed too, with null in
    // its place.
    EXPECT_EQ(leeg->antwoord, (Json{{"bedrijven",
                                     {{{"bedrijf", 3}, {"naam", "Bedrijf 3"}, {"winkel", nullptr}},
                                      {{"bedrijf", 7}, {"naam", "Bedrijf 7"}, {"winkel", nullptr}}}},
                                    {"ingesteld", false}}));
    EXPECT_TRUE(leeg->meldingen.empty());

    // An address without keys, and keys without an address, are not ready.
    w.winkel(3, "https://drie.example");
    auto zeven = w.winkel_met_sleutels(7, "");
    auto half = w.opdracht("woo_instellingen");
    ASSERT_TRUE(half) << half.error();
    EXPECT_EQ(half->antwoord["ingesteld"], false);
    EXPECT_EQ(winkel_van(half->antwoord, 7)["sleutelEind"], "0001");
    EXPECT_EQ(winkel_van(half->antwoord, 3)["sleutelEind"], nullptr);

    auto klaar = opslaan({{"bedrijf", 7}, {"url", shop.adres}, {"sleutel", SLEUTEL}, {"geheim", GEHEIM}});
    ASSERT_TRUE(klaar) << klaar.error();
    // Company 3 still has no keys: one shop with both an address and keys is enough.
    EXPECT_EQ(klaar->antwoord["ingesteld"], true);

    auto weg = met_taal(NL, [&] { return w.opdracht("woo_sleutels_wissen", {{"bedrijf", 7}}); });
    ASSERT_TRUE(weg) << weg.error();
    ASSERT_EQ(weg->meldingen.size(), 1u);
    EXPECT_EQ(weg->meldingen[0].soort, "woo");
    // The shop row survives the removal; only the keys and the outcome of their test are gone.
    Json winkel = winkel_van(weg->antwoord, 7);
    EXPECT_EQ(winkel["heeftSleutels"], false);
    EXPECT_EQ(winkel["sleutelEind"], nullptr);
    EXPECT_EQ(winkel["gecontroleerd"], nullptr);
    EXPECT_EQ(weg->antwoord["ingesteld"], false);
    auto bos = sleutelbos_lezen(w.sleutelbos.bos, woo_sleutel_doel(w.sleutel_id(zeven)));
    // The read must succeed and find nothing. A failing credential store would not prove that the
    // entry was removed.
    ASSERT_TRUE(bos);
    EXPECT_FALSE(*bos);
    auto log = w.opdracht("woo_logboek", {{"bedrijf", 7}});
    ASSERT_TRUE(log) << log.error();
    EXPECT_EQ(log->antwoord["rows"][0][6], "Sleutels van deze computer verwijderd");
    EXPECT_EQ(log->antwoord["rows"][0][7], "[]");

    // A failure carries no notice; a company that is gone is named so.
    auto geen = met_taal(EN, [&] { return w.opdracht("woo_sleutels_wissen", {{"bedrijf", 9}}); });
    ASSERT_FALSE(geen);
    EXPECT_EQ(geen.error(), "No web shop has been set up yet (Settings → WooCommerce).");
    auto verdwenen = opslaan({{"bedrijf", 9}});
    ASSERT_FALSE(verdwenen);
    EXPECT_EQ(verdwenen.error(), "Dat bedrijf bestaat niet (meer).");
    // A number sent as text isn't converted: it counts as missing.
    EXPECT_EQ(opslaan({{"bedrijf", "3"}}).error(), "bedrijf ontbreekt");

    // Kept as the last step, because a command that meets the poisoned lock gives this error
    // instead of an answer.
    w.staat->slot.vergiftigen();
    auto gif = w.opdracht("woo_instellingen");
    ASSERT_FALSE(gif);
    EXPECT_EQ(gif.error(), "poisoned lock: another task failed inside");
}

// The new shop row, its read and its settings are one transaction: a failing update leaves
// no half-made row behind.
TEST_F(Winkelproef, GeenHalveWinkelrij) {
    // The insert of the row passes and the update of its address fails. ABORT undoes only the
    // failing statement and leaves the transaction open, so the count of 0 below holds only if the
    // code rolls back the insert as well.
    w.sql("CREATE TRIGGER weiger BEFORE UPDATE OF Url ON woowinkels BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
    auto a = opslaan({{"url", "https://winkel.example"}});
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "WooCommerce: geweigerd");
    EXPECT_EQ(w.getal("SELECT count(*) FROM woowinkels"), 0);
}

TEST(WooInstellingen, ZonderTabellen) {
    WooDb w;
    // Foreign keys are switched off for the drops, so that references between the tables can't
    // stop them, and on again for the read.
    w.sql("PRAGMA foreign_keys = OFF; DROP TABLE woologboek; DROP TABLE wooklanten; DROP TABLE wootarieven; "
          "DROP TABLE wooproducten; DROP TABLE woobestelregels; DROP TABLE woobestellingen; DROP TABLE woowinkels; "
          "PRAGMA foreign_keys = ON");
    // The completion of the schema makes them at every opening; a file without them is a
    // failure of the read, not an empty list, and nothing is made here.
    auto a = woo_instellingen_lezen(w.db(), *woo_sleutels_voorlezen(w.db(), w.sleutelbos.bos));
    ASSERT_FALSE(a);
    EXPECT_NE(a.error().find("no such table"), std::string::npos) << a.error();
    EXPECT_EQ(w.getal("SELECT count(*) FROM sqlite_master WHERE name LIKE 'woo%'"), 0);
}

TEST(WooInstellingen, VanafStandaard) {
    // A given date is returned unchanged. With the clock at 0, a computed date would lie in 1969,
    // so the result can't come from the clock.
    EXPECT_EQ(woo_vanaf_standaard("2024-05-06", 0), "2024-05-06");
    EXPECT_EQ(woo_vanaf_standaard(std::nullopt, 1767268800), "2025-12-02");
}

}  // namespace
}  // namespace vz::test
