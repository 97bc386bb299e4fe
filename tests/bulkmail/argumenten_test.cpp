// The lenient argument readers, the one-line subject, the content record and the schema's own
// refusals.
#include <gtest/gtest.h>

#include "bulkmail/bulkmail.h"
#include "bulkmail_hulp.h"
#include "kern/rijk.h"

namespace vz {
namespace {

using test::BulkFrame;

// Checks the functions that turn loosely typed JSON arguments into numbers, texts, lists,
// attachment bytes and mail content, and then two layers below them. The readers are called
// directly, without the dispatcher; most take a wrong type as absent, whereas the base64 and id
// readers return an error. The schema test sends SQL straight to the tables, past the handlers, to
// show what the database refuses by itself. The last test covers the register of running mailings.
TEST(BulkmailArgumenten, GetalLeestGetallenEnTekstenMild) {
    // Numbers and texts differ at the edges. A number is cut towards zero (-4.9 gives -4) and held
    // within the range (1e300 gives INT64_MAX). A text must be a whole number that fits: one above
    // INT64_MAX gives nothing, and so does "4.5". Spaces around it and a single sign are accepted.
    const std::vector<std::pair<Json, std::optional<std::int64_t>>> gevallen{
        {42, 42},
        {4.9, 4},
        {-4.9, -4},
        {" 42 ", 42},
        {"+7", 7},
        {"-3", -3},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {1e300, INT64_MAX},
        {-1e300, INT64_MIN},
        {18446744073709551615ULL, INT64_MAX},
        {"4.5", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"12a", std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
        {Json::array({1}), std::nullopt},
    };
    for (const auto& [waarde, verwacht] : gevallen)
        EXPECT_EQ(bulkmail_arg_getal(Json{{"x", waarde}}, "x"), verwacht) << waarde;
    // A missing name and arguments that are no object both give nothing, without an exception.
    EXPECT_EQ(bulkmail_arg_getal(Json::object(), "x"), std::nullopt);
    EXPECT_EQ(bulkmail_arg_getal(Json::array(), "x"), std::nullopt);
}

TEST(BulkmailArgumenten, TekstIdEnLijst) {
    // The non-breaking space is trimmed like an ordinary one; the space inside stays.
    EXPECT_EQ(bulkmail_arg_tekst(Json{{"t", " \u00a0a b\t"}}, "t"), "a b");
    EXPECT_EQ(bulkmail_arg_tekst(Json{{"t", 5}}, "t"), "");
    // This message is the same in all three languages.
    for (Taal t : {NL, EN, DE}) {
        auto id = met_taal(t, [] { return bulkmail_arg_id(Json{{"id", "x"}}); });
        ASSERT_FALSE(id);
        EXPECT_EQ(id.error(), "id ontbreekt");
    }
    // Items that are not text drop out, but an empty text stays in the list as an item.
    EXPECT_EQ(tekstenlijst_lezen(Json::array({" a@b.nl ", 5, nullptr, ""})), (std::vector<std::string>{"a@b.nl", ""}));
    EXPECT_TRUE(tekstenlijst_lezen(Json("a")).empty());
}

TEST(BulkmailArgumenten, Base64IsStreng) {
    EXPECT_EQ(bijlage_base64_lezen("YWJj").value(), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_TRUE(bijlage_base64_lezen("").value().empty());
    // In turn: padding missing, a line break after or inside the data, data after the padding,
    // spare bits that are not zero ("QQ==" is the proper form of "QR=="), and the URL alphabet.
    for (std::string_view slecht : {"YWI", "YWI=\n", "YW\nI=", "YWI=YWI=", "QR==", "YW-_"}) {
        auto r = met_taal(NL, [&] { return bijlage_base64_lezen(slecht); });
        ASSERT_FALSE(r) << slecht;
        EXPECT_EQ(r.error(), "De bijlage is beschadigd.");
    }
}

TEST(BulkmailArgumenten, OnderwerpOpEenRegel) {
    // Each line is trimmed, empty lines vanish and the rest is joined with one space. A lone \r
    // ends a line too, while double spaces within a line are kept.
    EXPECT_EQ(onderwerp_op_een_regel("  Hallo \r\n\r\n \nwereld  "), "Hallo wereld");
    EXPECT_EQ(onderwerp_op_een_regel("a\rb\nc"), "a b c");
    EXPECT_EQ(onderwerp_op_een_regel(" \r\n \n"), "");
    EXPECT_EQ(onderwerp_op_een_regel("een  twee"), "een  twee");
}

TEST(BulkmailArgumenten, InhoudUitArgumenten) {
    auto c = bulkmail_inhoud_uit_args(Json{{"onderwerp", "Eerste \r\nTweede"},
                                           {"tekst", "<p>Hoi <script>x</script></p>"},
                                           {"companyId", "3"},
                                           {"footerId", 2.7},
                                           {"zonderVoet", 1}});
    EXPECT_EQ(c.onderwerp, "Eerste Tweede");
    // Compared with the cleaner's own result: this shows that the text passes through it, not what
    // it removes.
    EXPECT_EQ(c.tekst, rijk_schoon("<p>Hoi <script>x</script></p>"));
    EXPECT_EQ(c.company_id, 3);
    EXPECT_EQ(c.footer_id, 2);
    EXPECT_TRUE(c.zonder_voet);
    EXPECT_TRUE(c.afmeldregel);
    // A number counts as yes or no, a text does not: "true" leaves `zonder_voet` at its default
    // false, and "nee" below leaves `afmeldregel` at true.
    auto d = bulkmail_inhoud_uit_args(Json{{"zonderVoet", "true"}, {"afmeldregel", 0}, {"tekst", 5}});
    EXPECT_FALSE(d.zonder_voet);
    EXPECT_FALSE(d.afmeldregel);
    EXPECT_EQ(d.tekst, "");
    EXPECT_TRUE(bulkmail_inhoud_uit_args(Json{{"afmeldregel", "nee"}}).afmeldregel);
    auto o = bulkmail_ontvanger_uit_args(Json{{"klantId", 4}, {"persoon", " Piet "}, {"email", " p@x.nl "}, {"contactId", 9}});
    EXPECT_EQ(o.klant_id, 4);
    EXPECT_EQ(o.persoon, "Piet");
    EXPECT_EQ(o.email, "p@x.nl");
    EXPECT_FALSE(bulkmail_ontvanger_uit_args(Json("x")).klant_id);
}

// The tables refuse what no handler may write.
TEST(BulkmailSchema, WeigertOnmogelijkeRijen) {
    BulkFrame f;
    auto mag = [&](const std::string& sql) { return static_cast<bool>(f.db().exec(sql)); };
    // An SQL expression pasted into the statements, giving local time with a space between date
    // and time; the form with a "T" is refused below.
    const std::string nu = "datetime('now', 'localtime')";
    EXPECT_FALSE(mag("INSERT INTO bulkmails (IsSjabloon, Naam, Status, AangemaaktOp) VALUES (1, 'S', 'bezig', " + nu + ")"));
    EXPECT_FALSE(mag("INSERT INTO bulkmails (IsSjabloon, Naam, AangemaaktOp) VALUES (1, '', " + nu + ")"));
    EXPECT_FALSE(mag("INSERT INTO bulkmails (AangemaaktOp) VALUES ('2026-01-01T10:00:00')"));
    ASSERT_TRUE(mag("INSERT INTO bulkmails (ID, AangemaaktOp) VALUES (1, " + nu + "), (2, " + nu + ")"));
    ASSERT_TRUE(mag("INSERT INTO bulkmailontvangers (BulkmailID, Email) VALUES (1, 'a@b.nl')"));
    // An address is unique within one mail regardless of capitals; the next line shows that
    // another mail may have it.
    EXPECT_FALSE(mag("INSERT INTO bulkmailontvangers (BulkmailID, Email) VALUES (1, 'A@B.NL')"));
    EXPECT_TRUE(mag("INSERT INTO bulkmailontvangers (BulkmailID, Email) VALUES (2, 'A@B.NL')"));
    EXPECT_FALSE(mag("INSERT INTO bulkmailontvangers (BulkmailID, Email) VALUES (1, '@x@y.nl')"));
    // Sent without a time of sending is refused. The same address then succeeds with a time, which
    // also shows that the refused row was not kept.
    EXPECT_FALSE(mag("INSERT INTO bulkmailontvangers (BulkmailID, Email, Status) VALUES (1, 'c@b.nl', 'verstuurd')"));
    EXPECT_TRUE(mag("INSERT INTO bulkmailontvangers (BulkmailID, Email, Status, VerstuurdOp) VALUES (1, 'c@b.nl', "
                    "'verstuurd', " + nu + ")"));
}

TEST(BulkmailLopend, AlleenDezeDatabase) {
    // Only the addresses of `a` and `b` matter: they stand for two databases. The entry is taken
    // out again at the end because the register outlives the test.
    int a = 0, b = 0;
    bulkmail_lopend_erbij(&a, 12);
    EXPECT_TRUE(bulkmail_loopt(&a, 12));
    EXPECT_FALSE(bulkmail_loopt(&b, 12));
    EXPECT_FALSE(bulkmail_loopt(&a, 13));
    bulkmail_lopend_weg(&a, 12);
    EXPECT_FALSE(bulkmail_loopt(&a, 12));
}

}  // namespace
}  // namespace vz
