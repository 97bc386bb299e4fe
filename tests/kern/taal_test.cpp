#include "kern/taal.h"

#include <gtest/gtest.h>

using namespace vz;

namespace {
constexpr Drietal kTriple{"Hallo {n}", "", "Hallo {n} (de)"};
}

TEST(Taal, ThreadByteFallsBackToProgramDefault) {
    taal_byte() = TAAL_NIET_GEZET;
    standaard_taal_zetten(EN);
    EXPECT_EQ(huidige_taal(), EN);
    standaard_taal_zetten(NL);
    EXPECT_EQ(huidige_taal(), NL);
}

TEST(Taal, EmptyTranslationFallsBackToDutchWithPlaceholders) {
    met_taal(EN, [] { EXPECT_EQ(tekst_format(kTriple, {{"n", "Piet"}}), "Hallo Piet"); });
    met_taal(DE, [] { EXPECT_EQ(tekst_format(kTriple, {{"n", "Piet"}}), "Hallo Piet (de)"); });
}

TEST(Taal, PlaceholdersFilledInPairOrder) {
    constexpr Drietal d{"{a}", "", ""};
    EXPECT_EQ(tekst_format(d, {{"a", "{b}"}, {"b", "x"}}), "x");
    EXPECT_EQ(tekst_format(d, {{"b", "x"}, {"a", "{b}"}}), "{b}");
    constexpr Drietal onbekend{"{x} en {", "", ""};
    EXPECT_EQ(tekst_format(onbekend, {{"n", "1"}}), "{x} en {");
}

TEST(Taal, MetTaalRestoresPreviousByte) {
    taal_byte() = TAAL_NIET_GEZET;
    met_taal(DE, [] { EXPECT_EQ(taal_byte(), DE); });
    EXPECT_EQ(taal_byte(), TAAL_NIET_GEZET);
    EXPECT_EQ(tekst_in_taal(DE, kTriple), "Hallo {n} (de)");
    EXPECT_EQ(taal_byte(), TAAL_NIET_GEZET);
}

TEST(Taal, LanguageCodeOfRequest) {
    struct Geval {
        const char* in;
        Taal uit;
    } gevallen[] = {{"EN", EN}, {" en", EN}, {"en-GB", EN}, {"de", DE}, {"dé", NL}, {"", NL}, {"nl", NL}, {"e", NL}};
    for (auto& g : gevallen) EXPECT_EQ(taal_code(g.in), g.uit) << g.in;
}
