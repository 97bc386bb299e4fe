// Product sets and product images on a real new database.
#include <gtest/gtest.h>

#include "kern/base64.h"
#include "producten/afbeeldingen.h"
#include "producten/productafbeeldingen.h"
#include "producten/producten.h"
#include "producten/productsets.h"
#include "hulp_producten.h"
#include "testdb.h"

using namespace vz;
using test::product;

namespace {

// Builds n identical lines for one product, each with quantity 1. A set may hold the same product
// more than once, so a single product is enough to reach the line limit.
Json regels(std::int64_t product, std::size_t n) {
    Json r = Json::array();
    for (std::size_t i = 0; i < n; ++i) r.push_back({{"productId", product}, {"hoeveelheid", 1}});
    return r;
}

// Gives base64 of a file of grootte bytes: the 8 signature bytes, then x. The size counts decoded
// bytes, so png(20) is 8 + 12 bytes and the text itself is longer. Below 8 the resize would cut
// into the signature and the type could no longer be recognised.
std::string png(std::size_t grootte) {
    std::string b("\x89PNG\r\n\x1a\n", 8);
    b.resize(grootte, 'x');
    return base64_coderen(b);
}

}  // namespace

TEST(Productsets, SaveRules) {
    test::TestDb t;
    auto p = product(t, {{"code", "P"}, {"prijs", 10}, {"dealerprijs", 8}});
    // 500 lines is the highest count that is accepted; 501 is refused below. The name is trimmed
    // and each run of white space inside it, the line break included, becomes one space.
    auto s = productset_opslaan(t.db, {{"naam", "  Start \n  pakket "}, {"regels", regels(p, 500)}});
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ((*s)["set"]["naam"], "Start pakket");
    std::int64_t id = (*s)["id"];
    // Names are compared without regard to case, after the clean-up. The message quotes the name
    // as it was typed now, not as the other set has it.
    auto dubbel = productset_opslaan(t.db, {{"naam", "start PAKKET"}});
    ASSERT_FALSE(dubbel);
    EXPECT_EQ(dubbel.error(), "Er is al een set \"start PAKKET\"");
    auto versie = (*s)["set"]["versie"];
    // A set doesn't clash with its own name, so changing just the case is allowed when the id is
    // given. The 500 lines make way for two: 2 at the normal price of 10 and 1 at the dealer price
    // of 8, the numbers behind every total below.
    auto eigen = productset_opslaan(
        t.db, {{"id", id}, {"naam", "START pakket"}, {"versie", versie},
               {"regels", {{{"productId", p}, {"hoeveelheid", 2}}, {{"productId", p}, {"hoeveelheid", 1}, {"dealerprijs", true}}}}});
    ASSERT_TRUE(eigen) << eigen.error();
    // Saved twice within one second: the first version is old now.
    EXPECT_NE((*eigen)["set"]["versie"], versie);
    // This passes the version from before the previous save, so the save is refused instead of
    // overwriting the newer lines.
    EXPECT_EQ(productset_opslaan(t.db, {{"id", id}, {"naam", "x"}, {"versie", versie}}).error(),
              "Deze set is intussen gewijzigd (op een andere werkplek). Open hem opnieuw.");

    // Line numbers in the messages count from 1: the second line has quantity 0, hence "Regel 2".
    // A product id of 1.5 is no id at all and asks for a choice, while 999 is a proper id without
    // a product behind it and gets another message.
    const std::pair<Json, std::string> gevallen[] = {
        {{{"naam", "x"}, {"regels", regels(p, 501)}}, "Een set heeft hooguit 500 regels"},
        {{{"naam", " "}}, "Geef de set een naam"},
        {{{"naam", "x"}, {"regels", {{{"productId", p}, {"hoeveelheid", 1}}, {{"productId", p}, {"hoeveelheid", 0}}}}},
         "Regel 2: het aantal moet groter zijn dan 0"},
        {{{"naam", "x"}, {"regels", {{{"productId", 1.5}, {"hoeveelheid", 1}}}}}, "Regel 1: kies een product"},
        {{{"naam", "x"}, {"regels", {{{"productId", 999}, {"hoeveelheid", 1}}}}},
         "Regel 1: dit product bestaat niet meer (door een ander verwijderd?)"},
    };
    for (const auto& [args, tekst] : gevallen) {
        auto r = productset_opslaan(t.db, args);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), tekst);
    }
    auto lijst = productsets_lijst(t.db);
    ASSERT_TRUE(lijst) << lijst.error();
    EXPECT_EQ((*lijst)["rows"][0][3], 28.0);  // 2 × 10 + 1 × 8 (dealer line)
    // For 3 sets the price stays per piece (8, the dealer price) and the quantity is multiplied: 1
    // × 3 = 3.
    auto r = productset_regels(t.db, id, {{"aantal", 3}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["rows"][1][4], 8.0);
    EXPECT_EQ((*r)["rows"][1][11], 3.0);
    // Set 999 doesn't exist either, so this also fixes the order: the number of sets is checked
    // before the set is looked up.
    EXPECT_EQ(productset_regels(t.db, 999, {{"aantal", 0}}).error(), "Het aantal sets moet groter zijn dan 0");
    auto w = productset_excel(t.db, id);
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ((*w)["naam"], "Productset START pakket");
    // Two rows for the lines and one for the total, which is why the last row holds 2 × 10 + 1 × 8
    // = 28.
    EXPECT_EQ((*w)["bladen"][0]["rijen"].size(), 3u);
    EXPECT_EQ((*w)["bladen"][0]["rijen"][2]["cellen"][7], 28.0);
    auto namen = productsets_van_product(t.db, p);
    ASSERT_TRUE(namen);
    // The product stands on two lines of the set, yet the set is named once.
    EXPECT_EQ(namen->size(), 1u);
}

TEST(Productafbeeldingen, AddingRules) {
    test::TestDb t;
    auto p = product(t, {{"code", "P"}});
    // The type comes from the content: a file that merely begins with BM is refused although BMP
    // is an accepted type. The size limit is 10,000,000 bytes, so one byte more fails even though
    // the rounded message says 10.0 MB.
    const std::pair<Json, std::string> gevallen[] = {
        {{{"naam", "a.bmp"}, {"data", base64_coderen("BM" + std::string(24, 'x'))}},
         "Dit is geen afbeelding (JPEG, PNG, GIF, WebP of BMP)"},
        {{{"naam", "a.png"}, {"data", png(10'000'001)}}, "Te groot (10.0 MB); maximaal 10 MB"},
        {{{"naam", "a.png"}, {"data", "@@"}}, "De afbeelding is onleesbaar"},
        {{{"naam", "a.png"}, {"data", ""}}, "Het bestand is leeg"},
    };
    for (const auto& [args, tekst] : gevallen) {
        auto r = productafbeelding_toevoegen(t.db, p, args);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), tekst);
    }
    // Exactly 10,000,000 bytes passes, and a line break after the base64 text does no harm. The
    // folders of a Windows path are dropped from the name.
    auto groot = productafbeelding_toevoegen(t.db, p, {{"naam", "C:\\map\\groot.jpg"}, {"data", png(10'000'000) + "\n"}});
    ASSERT_TRUE(groot) << groot.error();
    // A PNG named .jpg keeps its type, and its name gets the real extension.
    EXPECT_EQ((*groot)["afbeeldingen"][0]["mime"], "image/png");
    EXPECT_EQ((*groot)["afbeeldingen"][0]["naam"], "groot.jpg.png");
    // Starts at 1 because the large image is already there: 1 + 49 makes the full 50.
    for (int i = 1; i < 50; ++i) {
        auto r = productafbeelding_toevoegen(t.db, p, {{"naam", "b.png"}, {"data", png(20)}});
        ASSERT_TRUE(r) << i << ": " << r.error();
    }
    auto te_veel = productafbeelding_toevoegen(t.db, p, {{"naam", "b.png"}, {"data", png(20)}});
    ASSERT_FALSE(te_veel);
    EXPECT_EQ(te_veel.error(), "Een product heeft hooguit 50 afbeeldingen");
}

TEST(Productafbeeldingen, OrderAndNames) {
    test::TestDb t;
    auto p = product(t, {{"code", "P"}});
    std::vector<std::int64_t> ids;
    // Three images without a name get the order numbers 1, 2 and 3.
    for (int i = 0; i < 3; ++i) ids.push_back((*productafbeelding_toevoegen(t.db, p, {{"data", png(20)}}))["id"]);
    // Removing the middle one leaves 1 and 3. The next image gets 4, one past the highest, and not
    // 3, which a count of the rows plus one would give twice.
    ASSERT_TRUE(productafbeelding_verwijderen(t.db, ids[1]));
    ids.push_back((*productafbeelding_toevoegen(t.db, p, {{"naam", "script.sh"}, {"data", png(20)}}))["id"]);
    EXPECT_EQ(t.tekst("SELECT Volgorde || Bestandsnaam FROM productafbeeldingen ORDER BY ID DESC LIMIT 1"),
              "4script.sh.png");
    // The list has the right length but holds one id twice and lacks another. Each image of the
    // product has to be in it once, otherwise the order is taken as outdated.
    EXPECT_EQ(productafbeeldingen_volgorde(t.db, p, {ids[3], ids[0], ids[0]}).error(),
              "De afbeeldingen zijn intussen gewijzigd (op een andere werkplek). Open het product opnieuw.");
    auto l = productafbeeldingen_volgorde(t.db, p, {ids[3], ids[2], ids[0]});
    ASSERT_TRUE(l) << l.error();
    EXPECT_EQ((*l)[0]["id"], ids[3]);
    // Reordering numbers the images anew from 1, which also closes the gap the removal left.
    EXPECT_EQ(t.tekst("SELECT group_concat(Volgorde) FROM (SELECT Volgorde FROM productafbeeldingen ORDER BY Volgorde)"),
              "1,2,3");
    // An extension that fits the type stays as typed, capitals included. One that doesn't fit is
    // kept and the right one follows it, so x.exe becomes x.exe.bmp.
    const std::array<std::array<const char*, 3>, 4> namen = {{
        {"foto.JPEG", "image/jpeg", "foto.JPEG"},
        {"foto", "image/gif", "foto.gif"},
        {"", "image/webp", "afbeelding.webp"},
        {"x.exe", "image/bmp", "x.exe.bmp"},
    }};
    for (const auto& [in, mime, uit] : namen) EXPECT_EQ(afbeelding_naam_met_soort(in, mime), uit) << in;
    // 250 characters plus an extension are cut to 200 in total.
    EXPECT_EQ(afbeelding_naam_met_soort(std::string(250, 'a'), "image/png").size(), 200u);
}
