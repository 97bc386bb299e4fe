// Number forms, roundings, country codes, VAT numbers and endpoints: pure functions.
#include <gtest/gtest.h>

#include "peppol/ubl.h"
#include "peppol/ubl_bedragen.h"
#include "peppol/ubl_partijen.h"

namespace vz {
namespace {

// Three forms of one number: getal keeps at most six decimals, prijs at most eight, both without
// trailing zeros, and bedrag has exactly two. So 10/3 becomes 3.333333, 3.33333333 and 3.33. A
// negative value that rounds to zero loses its sign: -0.004999 gives "0.00" as bedrag, never
// "-0.00".
TEST(UblGetallen, Vormen) {
    struct Geval {
        double v;
        const char *getal, *prijs, *bedrag;
    };
    const Geval gevallen[] = {
        {21, "21", "21", "21.00"},
        {5.5, "5.5", "5.5", "5.50"},
        {2.125, "2.125", "2.125", "2.13"},
        {10.0 / 3, "3.333333", "3.33333333", "3.33"},
        {0, "0", "0", "0.00"},
        {-0.0000001, "0", "-0.0000001", "0.00"},
        {0.004, "0.004", "0.004", "0.00"},
        {-0.004999, "-0.004999", "-0.004999", "0.00"},
        {-12.5, "-12.5", "-12.5", "-12.50"},
        {1234567.891, "1234567.891", "1234567.891", "1234567.89"},
    };
    for (const auto& g : gevallen) {
        EXPECT_EQ(ubl_getal(g.v), g.getal) << g.v;
        EXPECT_EQ(ubl_prijs(g.v), g.prijs) << g.v;
        EXPECT_EQ(ubl_bedrag(g.v), g.bedrag) << g.v;
    }
}

// The two roundings are not interchangeable: just below the half cent, r2a goes up to 1.01 where
// r2 stays at 1.00, so swapping them can shift an amount by a cent.
TEST(UblGetallen, TweeAfrondingenVerschillenOpDeHalveCent) {
    EXPECT_DOUBLE_EQ(r2a(1.0049999), 1.01);
    EXPECT_DOUBLE_EQ(r2(1.0049999), 1.00);
    EXPECT_DOUBLE_EQ(r2(-2.345), -2.35);
    // Messages use a decimal comma, put the sign after the euro sign and do not group thousands,
    // unlike the amounts in the XML.
    EXPECT_EQ(bedrag_in_melding(-12.5), "€ -12,50");
    EXPECT_EQ(bedrag_in_melding(1234.56), "€ 1234,56");
    EXPECT_EQ(bedrag_in_melding(0.001), "€ 0,00");
}

TEST(UblTekst, XmlEscape) {
    EXPECT_EQ(xml_escape("Jansen & Zn"), "Jansen &amp; Zn");
    EXPECT_EQ(xml_escape("<a href=\"x\">'t</a>"), "&lt;a href=&quot;x&quot;&gt;&apos;t&lt;/a&gt;");
    // The literal is split after \x85 because the c that follows is a hex digit and would be read
    // as part of the escape.
    EXPECT_EQ(xml_escape("a\fb\xC2\x85" "c\td\n"), "abc\td\n");  // form feed and U+0085 gone
    EXPECT_EQ(xml_escape("x\xEF\xBF\xBEy"), "xy");                // U+FFFE
    // Escaping is not idempotent: text that is already escaped gets escaped again, so it must be
    // applied exactly once.
    EXPECT_EQ(xml_escape("&amp;"), "&amp;amp;");
}

TEST(UblPartijen, LandcodesEnBtwNummers) {
    struct Geval {
        const char* code;
        std::optional<std::int64_t> id;
        const char* uit;
    };
    // The code is trimmed, put in upper case and mapped from aliases such as UK to GB. Where it is
    // unusable, as with "XX1" or "N", the country id decides: 146 gives NL. With no usable id
    // either, the result is empty.
    const Geval landen[] = {
        {"nl", std::nullopt, "NL"}, {" uk ", std::nullopt, "GB"}, {"SP", std::nullopt, "ES"},
        {"EL", std::nullopt, "GR"}, {"XX1", 146, "NL"},          {"XX1", 28, ""},
        {"", 183, "SA"},            {"1", std::nullopt, ""},     {"N", 245, "BQ"},
    };
    for (const auto& g : landen) EXPECT_EQ(landcode_normaliseren(g.code, g.id), g.uit) << g.code;

    struct Btw {
        const char *nummer, *land, *uit;
    };
    // Spaces and dots go and letters become upper case. A prefix already present wins over the
    // country, so DE stays DE for a customer in NL. A missing one is added from the country, for
    // Greece as EL instead of GR; without a country the digits stay bare.
    const Btw btw[] = {
        {"nl 8888.77.666 b01", "NL", "NL888877666B01"},
        {"0123.456.789", "BE", "BE0123456789"},
        {"123456789", "GR", "EL123456789"},
        {"DE123456789", "NL", "DE123456789"},
        {"", "NL", ""},
        {"12", "", "12"},
    };
    for (const auto& g : btw) EXPECT_EQ(btw_nummer_met_landcode(g.nummer, g.land), g.uit) << g.nummer;
}

TEST(UblPartijen, Eindpunten) {
    struct Geval {
        const char *btw, *kvk, *land;
        std::optional<std::pair<std::string, std::string>> uit;
    };
    using P = std::pair<std::string, std::string>;
    // A Dutch VAT number goes before the KvK number, which serves only with eight digits. Belgium
    // uses the enterprise number without BE, padded from nine to ten digits. The VAT prefix
    // outweighs the country: DE123456789 in NL gives 9930. A French VAT number alone yields no
    // endpoint.
    const Geval gevallen[] = {
        {"NL888877666B01", "12345678", "NL", P{"9944", "NL888877666B01"}},
        {"", "1234 5678", "NL", P{"0106", "12345678"}},
        {"", "1234567", "NL", std::nullopt},
        {"", "12345678901234567890", "NL", std::nullopt},  // the OIN is no endpoint
        {"BE0123456789", "", "BE", P{"0208", "0123456789"}},
        {"", "123456789", "BE", P{"0208", "0123456789"}},
        {"DE123456789", "", "NL", P{"9930", "DE123456789"}},
        {"", "HRB 1234", "DE", std::nullopt},
        {"FR12345678901", "", "FR", std::nullopt},
        {"", "", "", std::nullopt},
    };
    for (const auto& g : gevallen) {
        auto a = peppol_schema_id(g.btw, g.kvk, g.land);
        // Stops the test on a mismatch, since the comparison below dereferences the expected value
        // whenever an address was found.
        ASSERT_EQ(a.has_value(), g.uit.has_value()) << g.btw << "/" << g.kvk;
        if (a) {
            EXPECT_EQ(P(a->schema, a->id), *g.uit) << g.btw << "/" << g.kvk;
        }
    }
}

TEST(UblPartijen, RechtspersoonEnNlKvk) {
    auto a = peppol_schema("1234 5678", "NL");
    // Two levels can be empty: the result when there is no number at all, and its scheme when the
    // number fits none. Both must be checked before the scheme is read.
    ASSERT_TRUE(a && a->schema);
    EXPECT_EQ(*a->schema, "0106");
    auto b = peppol_schema("1234567", "NL");  // seven digits: written without scheme
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->schema);
    EXPECT_EQ(b->id, "1234567");
    EXPECT_FALSE(nl_kvk_geldig("1234567"));
    // Twenty digits pass as a valid number here, although no endpoint is derived from them.
    EXPECT_TRUE(nl_kvk_geldig("12345678901234567890"));
    auto c = peppol_schema("123456789", "BE");
    ASSERT_TRUE(c && c->schema);
    EXPECT_EQ(c->id, "0123456789");
    EXPECT_FALSE(peppol_schema("  ", "NL"));
}

TEST(UblPartijen, AdresboekEindpunt) {
    const PeppolAdres berekend{"9944", "NL888877666B01"};
    struct Geval {
        std::optional<PeppolAdres> boek;
        PeppolAdres uit;
    };
    // The address book wins only if scheme and id are both filled, the scheme is a plain code and
    // the address differs in more than letter case. Otherwise the calculated address is kept,
    // including its own spelling.
    const Geval gevallen[] = {
        {std::nullopt, berekend},
        {PeppolAdres{"9944", "nl888877666b01"}, berekend},  // only letter case differs
        {PeppolAdres{"0106", "12345678"}, PeppolAdres{"0106", "12345678"}},
        {PeppolAdres{"", "12345678"}, berekend},
        {PeppolAdres{"0106", ""}, berekend},
        {PeppolAdres{"01\"06", "12345678"}, berekend},  // a scheme that is no plain code
        {PeppolAdres{"iso6523-actorid-upis", "x"}, berekend},
    };
    for (const auto& g : gevallen) {
        auto a = peppol_adres_kiezen(berekend, g.boek);
        EXPECT_EQ(a.schema, g.uit.schema);
        EXPECT_EQ(a.id, g.uit.id);
    }
}

}  // namespace
}  // namespace vz
