// The three number validators, as a table of typed input, owner country and outcome.
#include <gtest/gtest.h>

#include "bedrijf/validators.h"
#include "kern/taal.h"

using namespace vz;

namespace {

// controleer switches on this value. KVK has no case of its own there but runs under default, so a
// kind added here without a case would be checked as a KvK number.
enum Soort { IBAN, BTW, KVK };

// One row is one call. land is read for BTW and KVK rows only; iban_controleren takes no country,
// so the IBAN rows leave it empty.
struct Geval {
    Soort soort;
    const char* invoer;
    const char* land;
    const char* verwacht;  // the normalised number, or the start of the message ("!" + text)
};

// Blank input succeeds with an empty result, so an empty field is no error. In the eleven test
// 100000009 gives 1*9 = 9, equal to its last digit, while 100000024 gives 9 + 2*2 = 13, and 13 mod
// 11 = 2 is not 4. 123456789B01 lacks a country code: refused for an owner in NL or BE, kept as
// typed for FR or no country.
const Geval GEVALLEN[] = {
    {IBAN, "NL91ABNA0417164300", "", "NL91ABNA0417164300"},
    {IBAN, "nl91 abna 0417 1643 00", "", "NL91ABNA0417164300"},
    {IBAN, "DE89370400440532013000", "", "DE89370400440532013000"},
    {IBAN, "DE89 3704 0044 0532 0130 00", "", "DE89370400440532013000"},
    {IBAN, "BE68539007547034", "", "BE68539007547034"},
    {IBAN, "NL91ABNA0417164301", "", "!Dit IBAN klopt niet"},
    {IBAN, "NL91ABNA041716430", "", "!Een IBAN uit NL heeft 18 tekens; dit zijn er 17."},
    {IBAN, "NL91ABNA04", "", "!Een IBAN begint met de landcode"},
    {IBAN, "XX00123456789012345678901234567890A", "", "!Een IBAN heeft hoogstens 34 tekens."},
    {IBAN, "", "", ""},
    {IBAN, "   ", "", ""},
    {BTW, "BE 123456749", "", "BE0123456749"},
    {BTW, "BE0123.456.749", "BE", "BE0123456749"},
    {BTW, "NL123456789B01", "NL", "!Dit btw-nummer klopt niet"},
    {BTW, "NL12345678B01", "NL", "!Een Nederlands btw-nummer is NL"},
    {BTW, "nl 1000.000.09 b01", "", "NL100000009B01"},  // only the eleven test holds
    {BTW, "NL100000024B01", "NL", "NL100000024B01"},    // only the mod-97 test holds
    {BTW, "DE136695976", "DE", "DE136695976"},
    {BTW, "DE036695976", "DE", "!Een Duits btw-nummer"},
    {BTW, "123456789B01", "NL", "!Een btw-nummer begint met de landcode, bijvoorbeeld NL."},
    {BTW, "123456789B01", "BE", "!Een btw-nummer begint met de landcode, bijvoorbeeld BE."},
    {BTW, "123456789B01", "FR", "123456789B01"},
    {BTW, "123456789B01", "", "123456789B01"},
    {BTW, "FR1", "", "!Dit btw-nummer heeft niet de juiste lengte."},
    {BTW, "GR123", "", "GR123"},
    {BTW, "CHE-123.456.789", "", "CHE123456789"},
    {BTW, " ", "NL", ""},
    {KVK, "1234 56-78", "NL", "12345678"},
    {KVK, "1234567", "NL", "!Een KvK-nummer heeft 8 cijfers."},
    {KVK, "123456789", "NL", "!Een KvK-nummer heeft 8 cijfers."},
    {KVK, "KvK 12345678", "NL", "!Een KvK-nummer heeft 8 cijfers."},
    {KVK, "be 0123 456 749", "BE", "0123.456.749"},
    {KVK, "0123.456.749", "BE", "0123.456.749"},
    {KVK, "0123.456.748", "BE", "!Een ondernemingsnummer heeft 10 cijfers"},
    {KVK, "  HRB 1234 ", "DE", "HRB 1234"},
    {KVK, " \t", "BE", ""},
};

Uitkomst<std::string> controleer(const Geval& g) {
    switch (g.soort) {
        case IBAN: return iban_controleren(g.invoer);
        case BTW: return btw_nummer_controleren(g.invoer, g.land);
        default: return kvk_nummer_controleren(g.invoer, g.land);
    }
}

}  // namespace

TEST(Validators, TableOfCases) {
    // The expected messages are Dutch, so the language is set before the first call.
    taal_byte() = NL;
    for (const auto& g : GEVALLEN) {
        auto u = controleer(g);
        std::string v = g.verwacht;
        if (!v.empty() && v[0] == '!') {
            // The streamed part is evaluated only when the assertion fails, which is when u holds
            // a value, so reading *u here is valid.
            ASSERT_FALSE(u) << g.invoer << " gave " << *u;
            EXPECT_TRUE(u.error().starts_with(v.substr(1))) << g.invoer << ": " << u.error();
        } else {
            ASSERT_TRUE(u) << g.invoer << ": " << u.error();
            EXPECT_EQ(*u, v) << g.invoer;
        }
    }
}

TEST(Validators, MessagesFollowTheLanguage) {
    // An ASSERT inside the lambda leaves only the lambda, so a failure in English does not keep
    // the German block from running.
    met_taal(EN, [] {
        auto u = iban_controleren("NL91ABNA041716430");
        ASSERT_FALSE(u);
        EXPECT_EQ(u.error(), "An IBAN from NL has 18 characters; this one has 17.");
    });
    met_taal(DE, [] {
        auto u = kvk_nummer_controleren("12", "NL");
        ASSERT_FALSE(u);
        EXPECT_EQ(u.error(), "Eine KvK-Nummer hat 8 Ziffern.");
    });
}

// The last two digits must equal 97 minus the first eight mod 97. For 0123456749: 1234567 mod 97 =
// 48, and 97 - 48 = 49.
TEST(Validators, EnterpriseNumberDivisibleBy97NeedsCheck97) {
    // 00000097 mod 97 = 0, so the check must read 97.
    EXPECT_TRUE(ondernemingsnummer_klopt("0000009797"));
    EXPECT_FALSE(ondernemingsnummer_klopt("0000009700"));
    EXPECT_FALSE(ondernemingsnummer_klopt("2123456749"));
}
