// The shop of a company and its keys: which shop, the settings as read, the credential's
// form, and a key waiting in the database that moves into the credential store.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "platform/sleutelbos.h"
#include "woo/winkel.h"
#include "woodb.h"

namespace vz::test {
namespace {

// A call without a company answers with the shop of company 3, though the one of company 7 was
// made first; a call with a company gives that company's own shop. The UPDATE changes one shop
// alone, so the other shows what a row holds when the test sets nothing.
TEST(WooWinkel, WelkeWinkelEnZijnInstellingen) {
    WooDb w;
    auto zeven = w.winkel(7);
    auto drie = w.winkel(3, "https://drie.example");
    // The blank and the two commas at the end test the split: statuses are trimmed and empty ones
    // dropped, which leaves processing and completed.
    w.sql("UPDATE woowinkels SET TeFactureren = 'processing, completed,,', PrijzenInclBtw = 0, KlantenAanmaken = 0, "
          "BestellingenVanaf = '2026-01-05' WHERE ID = " + std::to_string(drie));
    auto a = woo_gereed_controleren(w.db(), std::nullopt);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->id, drie);
    EXPECT_EQ(a->bedrijf, 3);
    EXPECT_EQ(a->url, "https://drie.example");
    EXPECT_EQ(a->te_factureren, (std::vector<std::string>{"processing", "completed"}));
    EXPECT_FALSE(a->prijzen_incl_btw);
    EXPECT_FALSE(a->klanten_aanmaken);
    EXPECT_EQ(a->factuur_datum, "bestelling");
    EXPECT_EQ(a->bestellingen_vanaf, "2026-01-05");
    EXPECT_FALSE(a->laatst_opgehaald);
    EXPECT_EQ(a->sleutel_id.size(), 32u);

    auto b = woo_gereed_controleren(w.db(), 7);
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(b->id, zeven);
    EXPECT_TRUE(b->prijzen_incl_btw);
    EXPECT_EQ(b->te_factureren, (std::vector<std::string>{"processing", "completed"}));

    // Company 9 has no shop, and gets an error rather than another company's shop.
    auto geen = met_taal(EN, [&] { return woo_gereed_controleren(w.db(), 9); });
    ASSERT_FALSE(geen);
    EXPECT_EQ(geen.error(), "No web shop has been set up yet (Settings → WooCommerce).");
}

// The text splits at its first line break: the key stands before it, and the rest is the secret,
// further lines included. Both halves are trimmed at their ends but keep inner blanks, and a half
// that is empty after trimming makes the whole text invalid. The lines ck_a, regel 2 and regel 3
// give the key ck_a and a secret of two lines.
TEST(WooWinkel, SleutelsOntleden) {
    struct Geval {
        const char* tekst;
        std::optional<std::pair<std::string, std::string>> sleutels;
    };
    const Geval gevallen[] = {
        {"ck_a\ncs_b", std::pair{"ck_a", "cs_b"}},
        {"  ck a \n  cs b  \n", std::pair{"ck a", "cs b"}},
        {"ck_a\nregel 2\nregel 3", std::pair{"ck_a", "regel 2\nregel 3"}},
        {"ck_a cs_b", std::nullopt},
        {" \ncs_b", std::nullopt},
        {"ck_a\n   ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& g : gevallen) {
        auto k = woo_sleutels_ontleden(g.tekst);
        ASSERT_EQ(k.has_value(), g.sleutels.has_value()) << g.tekst;
        if (k) {
            EXPECT_EQ(k->sleutel, g.sleutels->first);
            EXPECT_EQ(k->geheim, g.sleutels->second);
        }
    }
}

TEST(WooWinkel, SleutelsUitDeSleutelbos) {
    WooDb w;
    const std::string nokeys = "De sleutels van de webwinkel ontbreken op deze computer (Instellingen → WooCommerce).";
    // Loads the shop, reads ahead what the store holds, then picks the keys. A failure of the
    // first step is passed on unchanged, so one call shows the message of whichever step stopped.
    auto lees = [&](std::int64_t bedrijf) {
        return met_taal(NL, [&]() -> Uitkomst<WooVerbinding> {
            auto s = woo_gereed_controleren(w.db(), bedrijf);
            if (!s) return fout(s.error());
            return woo_sleutels_lezen(w.db(), *woo_sleutels_voorlezen(w.db(), w.sleutelbos.bos), *s);
        });
    };
    // Neither address nor keys yet: the message asks for the address, so that is checked before
    // the keys.
    auto drie = w.winkel(3, "");
    auto leeg = lees(3);
    ASSERT_FALSE(leeg);
    EXPECT_EQ(leeg.error(), "Vul eerst het adres van de webwinkel in (Instellingen → WooCommerce).");

    w.sql("UPDATE woowinkels SET Url = 'http://127.0.0.1:8080' WHERE ID = " + std::to_string(drie));
    auto geen = lees(3);
    ASSERT_FALSE(geen);
    EXPECT_EQ(geen.error(), nokeys);

    const std::string doel = woo_sleutel_doel(w.sleutel_id(drie));
    EXPECT_EQ(doel, "VELDORIX ZEV WooCommerce " + w.sleutel_id(drie));
    // Each text overwrites the entry under the same name. Half a pair gives the same message as no
    // entry.
    for (const char* half : {"ck_a", "ck_a\n ", " \ncs_b"}) {
        ASSERT_TRUE(sleutelbos_bewaren(w.sleutelbos.bos, doel, half));
        auto h = lees(3);
        ASSERT_FALSE(h) << half;
        EXPECT_EQ(h.error(), nokeys);
    }
    ASSERT_TRUE(sleutelbos_bewaren(w.sleutelbos.bos, doel, "ck_a\ncs_b\ncs_c"));
    auto v = lees(3);
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(v->basis, "http://127.0.0.1:8080/wp-json/wc/v3");
    EXPECT_EQ(v->sleutel, "ck_a");
    EXPECT_EQ(v->geheim, "cs_b\ncs_c");

    // A blank column is left as it is, and the store is read.
    w.sql("UPDATE woowinkels SET SleutelUitVeldorix = '   ' WHERE ID = " + std::to_string(drie));
    v = lees(3);
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(v->sleutel, "ck_a");
    EXPECT_EQ(w.tekst("SELECT SleutelUitVeldorix FROM woowinkels WHERE ID = " + std::to_string(drie)), "   ");
}

// A key in the database column wins over an entry already in the store: the read uses it,
// overwrites the entry and sets the column to NULL. The store gets a different key first, to show
// which of the two is taken.
TEST(WooWinkel, SleutelUitDeDatabaseVerhuist) {
    WooDb w;
    auto zeven = w.winkel(7, "https://zeven.example", " ck_oud \n cs_oud \n");
    const std::string doel = woo_sleutel_doel(w.sleutel_id(zeven));
    ASSERT_TRUE(sleutelbos_bewaren(w.sleutelbos.bos, doel, "ck_ander\ncs_ander"));
    auto s = woo_gereed_controleren(w.db(), 7);
    ASSERT_TRUE(s) << s.error();
    auto v = woo_sleutels_lezen(w.db(), *woo_sleutels_voorlezen(w.db(), w.sleutelbos.bos), *s);
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(v->sleutel, "ck_oud");
    EXPECT_EQ(v->geheim, "cs_oud");
    EXPECT_EQ(v->basis, "https://zeven.example/wp-json/wc/v3");
    EXPECT_EQ(w.getal("SELECT SleutelUitVeldorix IS NULL FROM woowinkels WHERE ID = " + std::to_string(zeven)), 1);
    auto bos = sleutelbos_lezen(w.sleutelbos.bos, doel);
    ASSERT_TRUE(bos && *bos);
    // Stored trimmed at its two ends, while the blanks around the line break stay; the split trims
    // both halves again on reading.
    EXPECT_EQ(**bos, "ck_oud \n cs_oud");
    // The next read takes the store.
    auto k = woo_sleutel_overnemen(w.db(), *woo_sleutels_voorlezen(w.db(), w.sleutelbos.bos), *s);
    ASSERT_TRUE(k && *k);
    EXPECT_EQ((*k)->geheim, "cs_oud");
}

TEST(WooWinkel, ZonderTabel) {
    WooDb w;
    // The shop table goes last and foreign keys are off meanwhile, because SQLite otherwise
    // deletes the rows of a dropped table first and checks the references to them.
    w.sql("PRAGMA foreign_keys = OFF; DROP TABLE woologboek; DROP TABLE wooklanten; DROP TABLE wootarieven; "
          "DROP TABLE wooproducten; DROP TABLE woobestelregels; DROP TABLE woobestellingen; DROP TABLE woowinkels; "
          "PRAGMA foreign_keys = ON");
    // The completion of the schema makes the table at every opening; without it the read
    // fails with the database's message and makes nothing.
    auto a = met_taal(DE, [&] { return woo_gereed_controleren(w.db(), std::nullopt); });
    ASSERT_FALSE(a);
    // The prefix is the program's; the rest is SQLite's own text, which stays English under the
    // German setting.
    EXPECT_EQ(a.error(), "WooCommerce: no such table: woowinkels");
    EXPECT_EQ(w.getal("SELECT count(*) FROM sqlite_master WHERE name = 'woowinkels'"), 0);
}

}  // namespace
}  // namespace vz::test
