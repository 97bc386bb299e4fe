// Answers written as JSON text: each value as the library's compact writer (invalid UTF-8
// replaced) writes it, and a written answer anywhere in a tree written as its own text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kern/cp1252.h"
#include "kern/jsontekst.h"

namespace vz {
namespace {

std::string bibliotheek(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string tekst_van(Json j) {
    const auto* g = geschreven_json(j);
    return g ? std::string(geschreven_zicht(*g)) : std::string("(geen geschreven antwoord)");
}

TEST(JsonTekst, TekstenAlsDeBibliotheek) {
    std::string alle_lage;
    for (int c = 0; c < 0x20; ++c) alle_lage += static_cast<char>(c);
    const std::string gevallen[] = {
        "",
        "gewoon",
        "\"aanhalingstekens\" en \\schuine\\ streep/",
        alle_lage,
        std::string("nul\0midden", 10),
        "\x7f del",
        "Müller & Söhne — 東京 😀",
        "lange tekst zonder iets bijzonders, langer dan acht bytes per stap, met aan het eind \"",
        "\xff",                   // no UTF-8 at all
        "a\xc3",                  // cut off at the end
        "\xc3\x28 b",             // a lead byte without its continuation
        "\xe2\x82 midden",        // two of three bytes
        "\xed\xa0\x80 surrogaat",  // an encoded surrogate
        "\xc0\xaf overlang",
        "\xf4\x90\x80\x80 te hoog",
        "\x80\x80 los vervolg",
        "Caf\xe9 (Windows-1252)",
    };
    for (const auto& t : gevallen) {
        JsonSchrijver w;
        w.tekst(t);
        EXPECT_EQ(tekst_van(w.klaar()), bibliotheek(Json(t))) << t;
        if (geldige_utf8(t)) {
            // The inside of the library's string, for the texts that are UTF-8.
            std::string binnen;
            json_escapen(binnen, t);
            EXPECT_EQ("\"" + binnen + "\"", bibliotheek(Json(t))) << t;
        }
    }
    // Long runs are passed a word at a time: each byte to escape, alone and beside another, at
    // every place in and around a word, both ways.
    for (const std::string bijzonder : {"\"", "\\", "\x01", "\x1f", "\n", "\"\"", "\\\"", "\xc3\xa9\"", "\x7f"})
        for (size_t plek = 0; plek <= 18; ++plek) {
            std::string t(40, 'r');
            t.insert(plek, bijzonder);
            JsonSchrijver w;
            w.tekst(t);
            EXPECT_EQ(tekst_van(w.klaar()), bibliotheek(Json(t))) << plek;
            std::string binnen;
            json_escapen(binnen, t);
            EXPECT_EQ("\"" + binnen + "\"", bibliotheek(Json(t))) << plek;
        }
}

TEST(JsonTekst, GetallenAlsDeBibliotheek) {
    const std::int64_t gehele[] = {0, 1, -1, 42, -1234567890123, std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min()};
    for (auto v : gehele) {
        JsonSchrijver w;
        w.geheel(v);
        EXPECT_EQ(tekst_van(w.klaar()), bibliotheek(Json(v))) << v;
    }
    // Every length of digits, on both sides of each power of ten, of either sign.
    for (std::int64_t macht = 1; macht > 0 && macht <= std::numeric_limits<std::int64_t>::max() / 10; macht *= 10)
        for (const std::int64_t v : {macht - 1, macht, macht + 1, 10 * macht - 1, macht * 7 + 3}) {
            for (const std::int64_t w_ : {v, -v}) {
                JsonSchrijver w;
                w.geheel(w_);
                EXPECT_EQ(tekst_van(w.klaar()), bibliotheek(Json(w_))) << w_;
            }
        }
    const double reeel[] = {0.0, -0.0, 0.1, 0.5, 1.0, -2.25, 100.0, 1234.56, -0.01, 1e15, 1e16, 1e20, 1e-4, 1e-5,
                            123456789012345680.0, 0.1 + 0.2, 1.0 / 3.0, std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::lowest(),
                            std::nan(""), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (double v : reeel) {
        JsonSchrijver w;
        w.getal(v);
        EXPECT_EQ(tekst_van(w.klaar()), bibliotheek(Json(v))) << v;
    }
    JsonSchrijver w;
    w.ruw('[');
    w.geheel_of_null(std::nullopt);
    w.ruw(',');
    w.geheel_of_null(7);
    w.ruw(']');
    EXPECT_EQ(tekst_van(w.klaar()), "[null,7]");
}

// Whole numbers and those of one or two decimals take a road of their own: every one of them,
// beside its neighbours that do not, written as the library writes it.
TEST(JsonTekst, BedragenEnDagenAlsDeBibliotheek) {
    std::vector<double> gevallen;
    for (std::int64_t k = -250000; k <= 250000; k += 7) gevallen.push_back(double(k) / 100);
    for (std::int64_t k : {1LL, 5LL, 10LL, 50LL, 99LL, 100LL, 101LL, 4533700LL, 99999999999LL, 100000000000LL,
                           100000000001LL, 123456789012LL})
        for (double t : {double(k) / 100, -double(k) / 100, std::nextafter(double(k) / 100, 0.0),
                         std::nextafter(double(k) / 100, 1e300), double(k) / 100 + 0.001, double(k) / 100 + 0.005})
            gevallen.push_back(t);
    for (double t : {0.0, -0.0, 0.1 + 0.2, 1.005, 0.015, 1e-7, 45337.0, 45337.5, 1e9, 1e9 - 0.01, -1e9 + 0.01, 2.675,
                     8.325, 1.0 / 3.0})
        gevallen.push_back(t);
    std::mt19937_64 toeval(72);
    for (int i = 0; i < 20000; ++i) {
        gevallen.push_back(std::ldexp(double(toeval() >> 11), -int(toeval() % 80)));
        gevallen.push_back(double(std::int64_t(toeval() % 2000000000000ULL) - 1000000000000LL) / 100);
    }
    for (double v : gevallen) {
        JsonSchrijver w;
        w.getal(v);
        ASSERT_EQ(tekst_van(w.klaar()), bibliotheek(Json(v))) << std::hexfloat << v;
    }
}

TEST(JsonTekst, GeschrevenAntwoordStaatInDeTekstAlsZichzelf) {
    const Json boom = Json::parse(R"({"b": [1, "twee", null], "a": {"x": 1.5}})");
    JsonSchrijver w;
    w.ruw(bibliotheek(boom));
    Json geschreven = w.klaar();
    ASSERT_NE(geschreven_json(geschreven), nullptr);
    EXPECT_EQ(json_schrijven(geschreven), bibliotheek(boom));
    // Wherever it stands, the text is what the tree in its place would have given.
    const Json gevallen[] = {
        Json{{"ok", geschreven}},
        Json{{"b", {{"ok", geschreven}}}, {"c", 200}, {"id", "x\xff"}},
        Json::array({1, geschreven, Json::array({geschreven}), "\"", Json::object()}),
    };
    const Json bomen[] = {
        Json{{"ok", boom}},
        Json{{"b", {{"ok", boom}}}, {"c", 200}, {"id", "x\xff"}},
        Json::array({1, boom, Json::array({boom}), "\"", Json::object()}),
    };
    for (std::size_t i = 0; i < std::size(gevallen); ++i) EXPECT_EQ(json_schrijven(gevallen[i]), bibliotheek(bomen[i]));
    // Any other value, another binary one too, is the library's text.
    for (const Json& j : {Json::parse(R"({"a": [true, false, 0.25, "\u00e9"]})"),
                          Json::binary({1, 2, 3}, 7), Json::binary({4, 5}), Json(nullptr)})
        EXPECT_EQ(json_schrijven(j), bibliotheek(j));
    EXPECT_EQ(geschreven_json(Json::binary({1, 2, 3}, 7)), nullptr);
    EXPECT_EQ(geschreven_json(Json("tekst")), nullptr);
}

TEST(JsonTekst, LijstLengte) {
    const std::pair<const char*, std::size_t> gevallen[] = {
        {"[]", 0},
        {" [ ] ", 0},
        {"[1]", 1},
        {"[1,2,3]", 3},
        {R"([[1,2],{"a":[3,4],"b":5},"x,y"])", 3},
        {R"(["]\",[", "\\", "{"])", 3},
        {"[null, true , [ [], {} ]]", 3},
        {"[1, [2", 0},
        {"[1] x", 0},
        {"{\"a\":1,\"b\":2}", 0},
        {"7", 0},
        {"", 0},
    };
    for (const auto& [tekst, n] : gevallen) EXPECT_EQ(json_lijst_lengte(tekst), n) << tekst;
    // Where the elements lie.
    const std::string_view t = R"([ 1, "a]" ,[2,{"b":[3]}] ,null])";
    std::vector<std::pair<std::size_t, std::size_t>> stukken;
    ASSERT_TRUE(json_lijst_delen(t, stukken));
    std::vector<std::string_view> delen;
    for (const auto& [b, e] : stukken) delen.push_back(t.substr(b, e - b));
    EXPECT_EQ(delen, (std::vector<std::string_view>{"1", R"("a]")", R"([2,{"b":[3]}])", "null"}));
    stukken.clear();
    EXPECT_FALSE(json_lijst_delen("[1, [2", stukken));
    // A list as the writer writes one, of values of every kind.
    const Json lijst = Json::parse(R"([1, -2.5, "a,b", "\"]", [1, [2, 3]], {"k": [","]}, null, false])");
    EXPECT_EQ(json_lijst_lengte(json_schrijven(lijst)), lijst.size());
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

// The one string codec: written as the library writes a string of valid UTF-8 (each broken
// byte as U+FFFD, as utf8_herstellen), read back to the text; read as the library reads one.
TEST(JsonTekst, EenTekstSchrijvenEnLezen) {
    std::string alle_lage;
    for (int c = 0; c < 0x20; ++c) alle_lage += static_cast<char>(c);
    const std::pair<std::string, std::string> schrijven[] = {
        {"", "\"\""},
        {"gewoon", "\"gewoon\""},
        {"\"a\" \\b/", "\"\\\"a\\\" \\\\b/\""},
        {alle_lage, bibliotheek(Json(alle_lage))},
        {"Müller — 東京 😀", "\"Müller — 東京 😀\""},
        {"a\xff" "b", "\"a\xef\xbf\xbd" "b\""},               // one byte that is no UTF-8
        {"\xe2\x82 x", "\"\xef\xbf\xbd x\""},                   // two of three bytes: one U+FFFD
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // an encoded surrogate
    };
    for (const auto& [tekst, verwacht] : schrijven) {
        std::string uit = "voor:";
        json_tekst_schrijven(uit, tekst);
        EXPECT_EQ(uit, "voor:" + verwacht) << tekst;
        std::size_t i = 5;
        std::string terug;
        ASSERT_TRUE(json_tekst_lezen(uit, i, terug)) << uit;
        EXPECT_EQ(i, uit.size());
        EXPECT_EQ(terug, Json::parse(verwacht).get<std::string>());
    }

    // Read: whatever the library reads as one string gives the same text and ends where it
    // ends; whatever it refuses is refused.
    const std::string lezen[] = {
        R"("")", R"("abc")", R"("a\"b\\c\/d\b\f\n\r\t")", R"("\u0041\u00e9\u20ac")", R"("\ud83d\ude00")",
        R"("\uD83D\uDE00 hoofdletters")", R"("\u0000")", "\"lang genoeg om per acht bytes te gaan, en dan é\"",
        "\"Müller\"", "abc", R"("open)", R"("\x")", R"("\u12")", R"("\u12G4")", R"("\ud83d")", R"("\ud83d\u0041")",
        R"("\ude00")", "\"tab\tin\"", "\"\xff\"", "\"\xc3\"", "\"\xed\xa0\x80\"", R"("\)",
    };
    for (const auto& t : lezen) {
        Json verwacht = Json::parse(t, nullptr, false);
        std::size_t i = 0;
        std::string uit;
        const bool gelezen = json_tekst_lezen(t, i, uit);
        EXPECT_EQ(gelezen, !verwacht.is_discarded()) << t;
        if (!gelezen || verwacht.is_discarded()) continue;
        EXPECT_EQ(uit, verwacht.get<std::string>()) << t;
        EXPECT_EQ(i, t.size()) << t;
    }
    // In a longer text: from its opening quote to past its closing one, the rest left alone.
    const std::string t = R"({"s":"a\"b","t":1})";
    std::size_t i = 5;
    std::string uit;
    ASSERT_TRUE(json_tekst_lezen(t, i, uit));
    EXPECT_EQ(uit, "a\"b");
    EXPECT_EQ(t.substr(i), R"(,"t":1})");
    i = 0;
    EXPECT_FALSE(json_tekst_lezen(t, i, uit));  // no string begins there
    i = t.size();
    EXPECT_FALSE(json_tekst_lezen(t, i, uit));
}

}  // namespace
}  // namespace vz
