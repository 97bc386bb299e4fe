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

TEST(Taal, LongDate) {
    struct Geval {
        const char* in;
        const char *nl, *en, *de;
    } gevallen[] = {
        {"2026-03-05", "5 maart 2026", "5 March 2026", "5. März 2026"},
        {"2026-03-05T10:00", "5 maart 2026", "5 March 2026", "5. März 2026"},
        {"2026-02-30", "30 februari 2026", "30 February 2026", "30. Februar 2026"},
        {"2026-12-00", "0 december 2026", "0 December 2026", "0. Dezember 2026"},
        {"2026/+5/+7", "7 mei 2026", "7 May 2026", "7. Mai 2026"},
        {"2026-3-5", "", "", ""},
        {"2026-13-01", "", "", ""},
        {"2026-00-10", "", "", ""},
        {"2026-01-1x", "", "", ""},
        {"2026-01-1\xc3\xa9", "", "", ""},  // byte ten falls inside a character
        {"", "", "", ""},
    };
    for (auto& g : gevallen) {
        EXPECT_EQ(met_taal(NL, [&] { return datum_lang(g.in); }), g.nl) << g.in;
        EXPECT_EQ(met_taal(EN, [&] { return datum_lang(g.in); }), g.en) << g.in;
        EXPECT_EQ(met_taal(DE, [&] { return datum_lang(g.in); }), g.de) << g.in;
    }
}

TEST(Taal, LanguageNames) {
    EXPECT_EQ(met_taal(NL, [] { return taalnaam("  Duits "); }), "Duits");
    EXPECT_EQ(met_taal(EN, [] { return taalnaam("  Duits "); }), "German");
    EXPECT_EQ(met_taal(DE, [] { return taalnaam("  Duits "); }), "Deutsch");
    EXPECT_EQ(met_taal(NL, [] { return taalnaam("PAPIAMENTU"); }), "Papiaments");
    EXPECT_EQ(met_taal(DE, [] { return taalnaam("papiaments"); }), "Papiamentu");
    EXPECT_EQ(met_taal(DE, [] { return taalnaam("nederlands"); }), "Niederländisch");
    EXPECT_EQ(met_taal(EN, [] { return taalnaam("Extra taal 2"); }), "Extra language 2");
    EXPECT_EQ(met_taal(DE, [] { return taalnaam("Extra taal 2"); }), "Zusatzsprache 2");
    EXPECT_EQ(met_taal(EN, [] { return taalnaam("extra taal 2"); }), "extra taal 2");
    EXPECT_EQ(met_taal(EN, [] { return taalnaam("Extra taal "); }), "Extra taal");
    EXPECT_EQ(met_taal(EN, [] { return taalnaam(" Klingon "); }), "Klingon");
    EXPECT_EQ(met_taal(EN, [] { return taalnaam(""); }), "");
}
