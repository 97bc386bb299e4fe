#include "kern/tekst.h"

#include <gtest/gtest.h>

using namespace vz;
using namespace std::literals;

namespace {
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }
}  // namespace

TEST(Plaatshouders, FillsEveryOccurrenceWithEscapedValues) {
    struct Geval {
        const char* tekst;
        Plaatshouders paren;
        const char* uit;
    } gevallen[] = {
        {"Factuur [*DOCNUMMER*] en [*DOCNUMMER*]", {{"DOCNUMMER", "F-12"}}, "Factuur F-12 en F-12"},
        {"[*N*]", {{"N", "A & B <C>"}}, "A &amp; B &lt;C&gt;"},
        {"[*N*]", {{"N", "&amp;"}}, "&amp;amp;"},
        {"<a title=\"[*N*]\">", {{"N", "\" onclick='x'"}}, "<a title=\"&quot; onclick=&#39;x&#39;\">"},
        {"[*docnummer*] [* DOCNUMMER *] [*DOCNUMMER]", {{"DOCNUMMER", "X"}}, "[*docnummer*] [* DOCNUMMER *] [*DOCNUMMER]"},
        {"[*ONBEKEND*]", {{"DOCNUMMER", "X"}}, "[*ONBEKEND*]"},
        {"[*A*]", {{"A", "1"}, {"A", "2"}}, "1"},
        {"[*A*]", {{"A", "[*B*]"}, {"B", "x"}}, "x"},
        {"[*A*]", {{"B", "x"}, {"A", "[*B*]"}}, "[*B*]"},
        {"a[*A*]b", {{"A", ""}}, "ab"},
        {"zonder codes & <b>", {{"A", "x"}}, "zonder codes & <b>"},
    };
    for (auto& g : gevallen) EXPECT_EQ(plaatshouders_invullen(g.tekst, g.paren), g.uit) << g.tekst;
    Plaatshouders lang(5000, {"X", "y"});
    EXPECT_EQ(plaatshouders_invullen("geen plaatshouder", lang), "geen plaatshouder");
}

TEST(KleineHelpers, DayNumbers) {
    auto d = [](const char* s) { return datum_naar_dagnummer(s); };
    EXPECT_EQ(*d("2024-03-01") - *d("2024-02-28"), 2);
    EXPECT_EQ(*d("2023-03-01") - *d("2023-02-28"), 1);
    EXPECT_EQ(*d("2024-01-01") - *d("2023-12-31"), 1);
    EXPECT_EQ(*d("2000-03-01") - *d("1900-03-01"), 36525);
    EXPECT_EQ(*d("1900-03-01") - *d("1900-02-28"), 1);
    EXPECT_EQ(d("2024-02-28T10:00"), d("2024-02-28"));
    EXPECT_EQ(d("2024/02/28"), d("2024-02-28"));
    EXPECT_EQ(*d("+123-01-01") - *d("0123-01-01"), 0);
    for (const char* fout : {"24-02-28", "2024-2-8", "", "2024-0a-01", "2024-+-01"}) EXPECT_FALSE(d(fout)) << fout;
}

TEST(KleineHelpers, ImageKinds) {
    std::string png = "\x89PNG\r\n\x1a\n rest";
    auto r = afbeelding_soort(bytes(std::string(10, 'x') + png));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mime, "image/png");
    EXPECT_EQ(r->offset, 10u);
    EXPECT_FALSE(afbeelding_soort(bytes(std::string(60, 'x') + png)));
    r = afbeelding_soort(bytes("\xff\xd8\xff\xe0"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mime, "image/jpeg");
    EXPECT_EQ(r->offset, 0u);
    EXPECT_EQ(afbeelding_soort(bytes("GIF89a"))->mime, "image/gif");
    EXPECT_EQ(afbeelding_soort(bytes("RIFF\x10\0\0\0WEBPVP8 "sv))->mime, "image/webp");
    EXPECT_FALSE(afbeelding_soort(bytes("RIFF\x10\0\0\0WAVEfmt "sv)));
    EXPECT_FALSE(afbeelding_soort(bytes("RIFF\x10\0\0\0WEBP"sv)));  // 12 bytes
    EXPECT_EQ(afbeelding_soort(bytes("BM\0\0"sv))->mime, "image/bmp");
    std::string svg = "<?xml version=\"1.0\"?>\n<SVG xmlns=\"http://www.w3.org/2000/svg\"/>";
    EXPECT_EQ(afbeelding_soort(bytes(svg))->mime, "image/svg+xml");
    EXPECT_FALSE(afbeelding_soort(bytes(std::string(512, ' ') + "<svg>")));
    EXPECT_FALSE(afbeelding_soort(bytes("gewone tekst")));
    EXPECT_FALSE(afbeelding_soort({}));
}

TEST(Tekstfilters, Encoding) {
    EXPECT_EQ(procent_coderen("a b~é"), "a%20b%7E%C3%A9");
    EXPECT_EQ(procent_coderen_woo("a b~é"), "a%20b~%C3%A9");
    EXPECT_EQ(procent_coderen("a:b"), "a%3Ab");
    EXPECT_EQ(procent_coderen_woo("a:b"), "a:b");
    EXPECT_EQ(url_teken_coderen(' '), "%20");
    EXPECT_EQ(url_teken_coderen(0xC3), "%C3");
    EXPECT_EQ(url_teken_coderen('~'), "~");
    const std::uint8_t b[] = {0x0A, 0xFF};
    EXPECT_EQ(hex_kleine_letters(b), "0aff");
    EXPECT_EQ(hex_kleine_letters_beperkt(b, 1), "0a");
    EXPECT_EQ(hex_kleine_letters_beperkt(b, 8), "0aff");
    EXPECT_EQ(hex_kleine_letters(std::span<const std::uint8_t>()), "");
}

TEST(Tekstfilters, FileAndSheetNames) {
    struct Geval {
        std::string (*f)(std::string_view);
        std::string in, uit;
    } gevallen[] = {
        {bestandsnaam_streepjes, "Factuur 2024/01: A*B?", "Factuur 2024-01- A-B-"},
        {bestandsnaam_streepjes, "a\tb\u0085c", "a-b-c"},
        {bestandsnaam_lage_streepjes, "Factuur 2024/01: A*B?", "Factuur 2024_01_ A_B_"},
        {bestandsnaam_opschonen, "a|b", "a_b"},
        {bestandsnaam_tekens_weg, "Factuur 2024/01: A*B?", "Factuur 202401 AB"},
        {padnaam_veilig, "groep/a:b.png", "groep/a_b.png"},
        {padnaam_veilig, "a\\b\"c", "a\\b_c"},
        {aanhalingstekens_vervangen, "a\"b\\c\td", "a_b_c\td"},
        {bladnaam_veilig, "Q1 [2024]: *", "Q1 2024 "},
    };
    for (auto& g : gevallen) EXPECT_EQ(g.f(g.in), g.uit) << g.in;
    EXPECT_EQ(naam_veilig_beperkt("Klant & Co (2024)", 80), "Klant _ Co _2024_");
    EXPECT_EQ(naam_veilig_beperkt(std::string(100, 'a'), 80), std::string(80, 'a'));
    EXPECT_EQ(naam_veilig_beperkt("Één²-[x]", 80), "Één²-[x]");
    EXPECT_EQ(naam_veilig_beperkt("abc", 0), "");
}

TEST(Tekstfilters, KeepAndDrop) {
    struct Geval {
        std::string (*f)(std::string_view);
        std::string in, uit;
    } gevallen[] = {
        {alleen_cijfers, "NL 12-34 ٣", "1234"},
        {alleen_alfanumeriek, "Fact.nr. 2024-ß", "Factnr2024ß"},
        {alleen_ascii_alfanumeriek, "Fact.nr. 2024-ß", "Factnr2024"},
        {alleen_letters_en_cijfers, "a-b", "ab"},
        {alleen_ascii_alfanumeriek_streep, "a-b_c é", "a-bc"},
        {witruimte_weg, "NL91 ABNA\u00a00417\u3000", "NL91ABNA0417"},
        {witruimte_en_euro_weg, "€ 1.234,50", "1.234,50"},
        {spatie_streep_punt_weg, "NL 123.456-7", "NL1234567"},
        {spatie_streep_punt_weg, "a\u00a0b", "a\u00a0b"},
        {stuurtekens_weg_behalve_regel, "a\tb\r\nc\x7f\u0085", "ab\nc"},
        {stuurtekens_weg_behalve_tab_regel, "a\tb\r\nc", "a\tb\nc"},
    };
    for (auto& g : gevallen) EXPECT_EQ(g.f(g.in), g.uit) << g.in;
    EXPECT_EQ(stuurtekens_weg_beperkt("a\tb\nc", 2), "ab");
    EXPECT_EQ(html_tekens_weg_beperkt("<b>Tom's</b>", 30), "bToms/b");
    EXPECT_EQ(html_tekens_weg_beperkt("<<<abc", 2), "ab");
}

TEST(Tekstfilters, CuttingAndBuilding) {
    EXPECT_EQ(tekens_afkappen("café", 3), "caf");
    EXPECT_EQ(tekens_afkappen("café", 4), "café");
    EXPECT_EQ(tekens_afkappen("café", 0), "");
    EXPECT_EQ(tekens_afkappen("€€€", 2), "€€");
    EXPECT_EQ(voorloopcijfers("1234AB", 6), "1234");
    EXPECT_EQ(voorloopcijfers("12345678", 6), "123456");
    EXPECT_EQ(voorloopcijfers("A123", 6), "");
    EXPECT_EQ(tekens_verdubbelen("f0a"), "ff00aa");
    EXPECT_EQ(eerste_hoofdletter("ßx"), "SSx");
    EXPECT_EQ(eerste_hoofdletter("één"), "Één");
    EXPECT_EQ(eerste_hoofdletter(""), "");
    EXPECT_EQ(tekens_voorvoegen("SS", "x"), "SSx");
    EXPECT_EQ(tekens_omgekeerd({U'd', U'c', U'€'}), "€cd");
    std::vector<std::string> r = {"a", "b"};
    EXPECT_EQ(regels_met_crlf(r), "a\r\nb\r\n");
    EXPECT_EQ(regels_met_crlf({}), "");
}

TEST(Unicode, CaseMappingAndClasses) {
    EXPECT_EQ(naar_kleine_letters("ÀÉÎ ABC Ωmega"), "àéî abc ωmega");
    EXPECT_EQ(naar_kleine_letters("İ"), "i\u0307");
    EXPECT_EQ(naar_kleine_letters("ΟΔΟΣ ΣΑ"), "οδος σα");  // final sigma at a word end only
    EXPECT_EQ(naar_kleine_letters("Σ"), "σ");
    EXPECT_EQ(naar_hoofdletters("straße ǆ ﬁ"), "STRASSE Ǆ FI");
    EXPECT_TRUE(is_letter_of_cijfer(U'é'));
    EXPECT_TRUE(is_letter_of_cijfer(U'²'));
    EXPECT_TRUE(is_letter_of_cijfer(U'\u0663'));  // Arabic-Indic three
    EXPECT_TRUE(is_letter_of_cijfer(U'\u0903'));  // a Devanagari vowel sign is Alphabetic
    EXPECT_FALSE(is_letter_of_cijfer(U'-'));
    EXPECT_FALSE(is_letter_of_cijfer(U'€'));
    EXPECT_EQ(witruimte_bijknippen("\u00a0 a b\t\u3000"), "a b");
    EXPECT_EQ(witruimte_bijknippen("   "), "");
    EXPECT_EQ(tekens_tellen("café€"), 5u);
    // Damaged UTF-8 never passes through as damaged bytes.
    EXPECT_EQ(witruimte_weg("a\xff b"), "a\uFFFDb");
    EXPECT_EQ(witruimte_weg("\xe2\x82x \xe2\x82"), "\uFFFDx\uFFFD");  // one per broken sequence
    EXPECT_EQ(witruimte_weg("\xe0\x80"), "\uFFFD\uFFFD");              // an overlong start is no sequence
    EXPECT_EQ(tekens_tellen("\xf0\x9f\x98"), 1u);
}
