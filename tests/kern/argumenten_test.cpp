/*
 * Pins down how arguments are read from a request's JSON, how content becomes a version stamp, and
 * the wording of shared replies and failures. The required readers return a value or an error
 * naming the key, while the optional one returns nullopt. Language is state shared by these tests:
 * it is set either directly and put back by hand, or for the length of one met_taal call.
 */
#include "kern/argumenten.h"

#include <gtest/gtest.h>

#include "kern/taal.h"

using namespace vz;

TEST(Argumenten, WholeNumberReader) {
    struct Geval {
        const char* json;
        std::int64_t uit;
    } gevallen[] = {
        {"12", 12},
        {"12.9", 12},
        {"12.0", 12},
        {"-3.7", -3},
        {"1e300", 9223372036854775807LL},
        {"-1e300", INT64_MIN},
        {"18446744073709551615", 9223372036854775807LL},
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", INT64_MIN},
    };
    // Fractions are cut toward zero, so -3.7 gives -3 where rounding down would give -4. Values
    // out of range stop at the nearest limit: 18446744073709551615 becomes the largest signed
    // number, where a wrapping cast would give -1.
    for (auto& g : gevallen) {
        Json args = {{"cardsHandle", Json::parse(g.json)}};
        auto r = arg_geheel_getal(args, "cardsHandle");
        ASSERT_TRUE(r) << g.json;
        EXPECT_EQ(*r, g.uit) << g.json;
    }
}

TEST(Argumenten, MissingOrWrongKindNamesTheKeyInDutch) {
    // With English set, the Dutch text expected below shows that this message does not follow the
    // language.
    taal_byte() = EN;
    for (const char* args : {R"({"cardsHandle":"12"})", R"({})", R"({"cardsHandle":null})", R"({"cardsHandle":true})",
                             R"([12])", "null"}) {
        auto r = arg_geheel_getal(Json::parse(args), "cardsHandle");
        ASSERT_FALSE(r) << args;
        EXPECT_EQ(r.error(), "cardsHandle ontbreekt");
    }
    EXPECT_EQ(arg_tekst(Json::parse(R"({"naam":12})"), "naam").error(), "naam ontbreekt");
    taal_byte() = TAAL_NIET_GEZET;
}

TEST(Argumenten, TextReaderKeepsTheTextAsItIs) {
    EXPECT_EQ(*arg_tekst(Json::parse(R"({"t":""})"), "t"), "");
    EXPECT_EQ(*arg_tekst(Json::parse(R"({"t":"  a  "})"), "t"), "  a  ");
}

TEST(Argumenten, OptionalWholeNumber) {
    struct Geval {
        const char* json;
        // Stricter than the required reader: 12.0 is refused although it is whole, and a number
        // above the signed range gives nullopt instead of the limit.
        std::optional<std::int64_t> uit;
    } gevallen[] = {{"12", 12},     {"-4", -4},    {"12.5", std::nullopt}, {"12.0", std::nullopt}, {"\"12\"", std::nullopt},
                    {"null", std::nullopt}, {"18446744073709551615", std::nullopt}};
    for (auto& g : gevallen) EXPECT_EQ(arg_geheel_getal_optie(Json{{"k", Json::parse(g.json)}}, "k"), g.uit) << g.json;
    EXPECT_EQ(arg_geheel_getal_optie(Json::object(), "k"), std::nullopt);
}

TEST(Argumenten, VersionStampFollowsContentNotKeyOrder) {
    Json a = Json::parse(R"({"naam":"Jansen","id":4,"regels":[1,2]})");
    Json b = Json::parse(R"({"regels":[1,2],"id":4,"naam":"Jansen"})");
    EXPECT_EQ(versie_stempel(a), versie_stempel(b));
    Json c = a;
    c["naam"] = "Janssen";
    EXPECT_NE(versie_stempel(a), versie_stempel(c));
    Json d = a;
    // The same numbers in another order: unlike the keys of an object, the order of an array
    // counts.
    d["regels"] = {2, 1};
    EXPECT_NE(versie_stempel(a), versie_stempel(d));
    Json e = Json::parse(R"({"Naam":"Jansen","id":4,"regels":[1,2]})");
    EXPECT_NE(versie_stempel(a), versie_stempel(e));
    // Keys are written in byte order: capitals before small letters.
    EXPECT_EQ(Json::parse(R"({"naam":1,"id":2,"Adres":3})").dump(), R"({"Adres":3,"id":2,"naam":1})");
    EXPECT_EQ(versie_stempel(Json("x\xff")).size(), 16u);  // invalid UTF-8 never throws
}

TEST(Argumenten, DocumentStampIgnoresTimingsAndColumnNames) {
    Json doc1 = Json::parse(R"({"kop":{"nr":"F-1"},"regels":{"columns":["a"],"ms":0.31,"rows":[[1]]},
                                "betalingen":{"columns":["b"],"ms":0.2,"rows":[]}})");
    Json doc2 = Json::parse(R"({"kop":{"nr":"F-1"},"regels":{"columns":["x"],"ms":7.5,"rows":[[1]]},
                                "betalingen":{"columns":["b"],"ms":1.9,"rows":[]}})");
    EXPECT_EQ(document_versie(doc1), document_versie(doc2));
    // A document without any of its parts still gets a stamp, equal to that of three nulls.
    EXPECT_EQ(document_versie(Json::object()), versie_stempel(Json::parse("[null,null,null]")));
    // One cell goes from 1 to 2. The timings and column name differed before as well, so the cell
    // alone parts the stamps.
    doc2["regels"]["rows"][0][0] = 2;
    EXPECT_NE(document_versie(doc1), document_versie(doc2));
}

TEST(Argumenten, SharedReplyTexts) {
    constexpr Drietal bericht{"Dit document is intussen gewijzigd{door}.", "", ""};
    // Without a name the suffix is empty and the full stop follows the word directly; with one,
    // the suffix brings its own leading space. The other two texts are empty, so a match also
    // shows that the first was chosen.
    EXPECT_EQ(tekst_format(bericht, {{"door", door_achtervoegsel(std::nullopt)}}), "Dit document is intussen gewijzigd.");
    met_taal(NL, [] { EXPECT_EQ(door_achtervoegsel("Piet"), " door Piet"); });
    met_taal(EN, [] { EXPECT_EQ(door_achtervoegsel("Piet"), " by Piet"); });
    met_taal(DE, [] {
        EXPECT_EQ(door_achtervoegsel("Piet"), " von Piet");
        EXPECT_EQ(geen_eigen_bedrijf(), "Es wurde noch kein eigenes Unternehmen eingetragen.");
    });
    met_taal(NL, [] { EXPECT_EQ(geen_eigen_bedrijf(), "Er is nog geen eigen bedrijf ingevuld."); });
}

TEST(Argumenten, FailureTexts) {
    try {
        Json j = Json::parse("{\n  \"a\": }");
        (void)j;
        FAIL();
    } catch (const Json::exception& e) {
        auto t = jsonfout_tekst(e);
        EXPECT_EQ(t.find("[json.exception"), std::string::npos);
        EXPECT_NE(t.find("line 2"), std::string::npos) << t;
    }
    EXPECT_FALSE(iofout_tekst(std::make_error_code(std::errc::no_such_file_or_directory)).empty());
    EXPECT_EQ(iofout_tekst_errno(ENOENT), "No such file or directory");
}
