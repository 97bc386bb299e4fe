/*
 * Pins down the exact text that documents show for numbers, amounts, currencies, colours and
 * dates, and for values read from an SQLite column. Nearly all checks pair an input with its
 * expected string, so a change in rounding or in the handling of bad input shows up here.
 */
#include "document/formaat.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "db/db.h"

using namespace vz;

TEST(Formaat, GetalTekst) {
    struct G {
        double x;
        unsigned d;
        const char* verwacht;
    };
    // Halves go away from zero: 2.5 gives 3. The doubles nearest to 2.675 and 1.005 lie just below
    // the half, so plain rounding of the binary value would give 2,67 and 1,00. A negative number
    // that rounds to zero loses its minus sign.
    const G gevallen[] = {
        {1234567.891, 2, "1.234.567,89"},
        {1234.5, 0, "1.235"},
        {0.5, 0, "1"},
        {2.5, 0, "3"},
        {2.675, 2, "2,68"},
        {1.005, 2, "1,01"},
        {0.12345, 3, "0,124"},
        {99999.99995, 2, "100.000,00"},
        {-0.004, 2, "0,00"},
        {-0.0, 2, "0,00"},
        {-0.005, 2, "-0,01"},
        {-1234.5, 2, "-1.234,50"},
        {1e14, 2, "100.000.000.000.000,00"},
        {1.5, 6, "1,500000"},
        {123, 0, "123"},
        {123456, 1, "123.456,0"},
        {0.00004, 4, "0,0000"},
        {-0.00005, 4, "-0,0001"},
        {12.3456, 4, "12,3456"},
        {-1e15, 0, "-1.000.000.000.000.000"},
        {std::numeric_limits<double>::infinity(), 2, "inf"},
        {std::nan(""), 2, "NaN"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(getal_tekst(g.x, g.d), g.verwacht) << g.x << " " << g.d;
}

TEST(Formaat, ZonderNullenValutaKleurDatum) {
    EXPECT_EQ(getal_zonder_nullen(2.5), "2,5");
    EXPECT_EQ(getal_zonder_nullen(3), "3");
    EXPECT_EQ(getal_zonder_nullen(10), "10");
    // At most four decimals are kept, so this becomes zero.
    EXPECT_EQ(getal_zonder_nullen(0.00001), "0");
    EXPECT_EQ(getal_zonder_nullen(1234.5678), "1.234,5678");
    EXPECT_EQ(getal_zonder_nullen(-100), "-100");

    EXPECT_EQ(bedrag_met_valuta(-5, "€"), "€\u00a0-5,00");
    EXPECT_EQ(bedrag_met_valuta(1234.5, "$"), "$\u00a01.234,50");

    EXPECT_EQ(valuta_symbool(" eur "), "€");
    EXPECT_EQ(valuta_symbool("\u00a0eur\t"), "€");
    EXPECT_EQ(valuta_symbool(""), "€");
    // An unknown code comes back in capitals instead of failing.
    EXPECT_EQ(valuta_symbool("sek"), "SEK");
    EXPECT_EQ(valuta_symbool("chf"), "CHF");
    EXPECT_EQ(valuta_symbool("usd"), "$");
    EXPECT_EQ(valuta_symbool("GBP"), "£");

    // Mixes with white per channel: 1f is 31, and 31 × 0.1 + 255 × 0.9 = 232.6, rounded to 233,
    // which is e9.
    EXPECT_EQ(kleur_mengen("#1f5ea8", 0.1), "#e9eff6");
    EXPECT_EQ(kleur_mengen("#1f5ea8", 0.35), "#b1c7e1");
    EXPECT_EQ(kleur_mengen("#000000", 0.1), "#e6e6e6");
    EXPECT_EQ(kleur_mengen("#FFFFFF", 0.35), "#ffffff");
    // Missing channels count as 0, so they become 229.5, rounded to e6.
    EXPECT_EQ(kleur_mengen("#12", 0.1), "#e7e6e6");
    EXPECT_EQ(kleur_mengen("#1f5ea8", 1), "#1f5ea8");
    EXPECT_EQ(kleur_mengen("#1f5ea8", 0), "#ffffff");
    EXPECT_EQ(kleur_mengen("x+f+fzz", 1), "#0f0f00");
    EXPECT_EQ(kleur_mengen("#é0000", 1), "#000000");  // a channel that would cut a character reads 00
    EXPECT_EQ(kleur_mengen("", 0.5), "#808080");

    EXPECT_EQ(datum_nl("2024-03-07"), "07-03-2024");
    EXPECT_EQ(datum_nl("2024-03-07 14:30:00"), "07-03-2024");
    EXPECT_EQ(datum_nl("2024-3-7"), "");
    EXPECT_EQ(datum_nl("07-03-2024"), "");
    EXPECT_EQ(datum_nl("2024-03é07"), "");
}

TEST(Formaat, KolomAlsTekst) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    // Byte 80 is not valid UTF-8 by itself and is read as Windows-1252, where it is the euro sign.
    auto s = db->prepare(
        "SELECT 12.0, 0.30000000000000004, -7, NULL, x'00ff', 'gewoon', CAST(x'80' AS TEXT), -0.0, 1e20, 2.5e-7");
    ASSERT_TRUE(s);
    ASSERT_TRUE(*s->stap());
    const char* verwacht[] = {"12", "0.30000000000000004", "-7", "", "", "gewoon", "€", "-0", "100000000000000000000",
                              "0.00000025"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(kolom_als_tekst(*s, i), verwacht[i]) << i;
    // A column number outside the row gives empty text, like NULL and a blob.
    EXPECT_EQ(kolom_als_tekst(*s, 10), "");
    EXPECT_EQ(kolom_als_tekst(*s, -1), "");
}
