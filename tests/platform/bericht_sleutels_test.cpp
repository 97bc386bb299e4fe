// A message from the page that names a key twice in one object is refused whole: the tree
// would keep only the last value.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kern/taal.h"
#include "platform/venster.h"

namespace vz {
namespace {

std::string veel_sleutels(int n, bool dubbel) {
    std::string s = "{";
    for (int i = 0; i < n; ++i) s += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    s += dubbel ? "\"k3\":0}" : "\"z\":0}";
    return s;
}

TEST(BerichtSleutels, DubbeleSleutelWeigert) {
    struct Geval {
        std::string payload;
        bool geweigerd;
    } gevallen[] = {
        {R"({"n":1,"naam":"termijnen_opslaan","args":{"termijnen":[{"id":3,"id":4}]}})", true},
        {R"({"n":1,"naam":"x","naam":"y","args":{}})", true},
        {R"({"n":1,"naam":"x","args":{"a":1,"b":{"a":2},"c":[{"a":3},{"a":4}]}})", false},
        {R"({"n":1,"naam":"x","args":{"a":{"b":1},"c":{"b":2,"b":3}}})", true},
        {R"({"n":1,"naam":"x","args":)" + veel_sleutels(40, false) + "}", false},
        {R"({"n":1,"naam":"x","args":)" + veel_sleutels(40, true) + "}", true},
        {R"({"n":1,"naam":"x","args":)" + veel_sleutels(5000, true) + "}", true},
        {R"({"n":1,"naam":"x","args":{"s":"\ud800","s":1}})", true},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.payload.substr(0, 80));
        auto b = met_taal(NL, [&] { return bericht_van_pagina_lezen(g.payload); });
        EXPECT_EQ(b.nummer, std::optional<std::int64_t>(1));
        if (g.geweigerd) {
            ASSERT_TRUE(b.fout);
            EXPECT_EQ(*b.fout, "Het bericht van het venster noemt een sleutel twee keer in één object.");
        } else {
            EXPECT_FALSE(b.fout) << *b.fout;
        }
    }
    auto en = met_taal(EN, [&] { return bericht_van_pagina_lezen(R"({"n":2,"naam":"x","args":{"a":1,"a":1}})"); });
    EXPECT_EQ(en.fout, std::optional<std::string>("The message from the window names a key twice in one object."));
}

// The message's tree is built by the reader itself: it must be the tree the library's own
// parser makes of the same text, for every kind of value and nesting.
TEST(BerichtSleutels, BoomGelijkAanDeBibliotheek) {
    const std::string regels = [] {
        std::string s = "[";
        for (int i = 0; i < 300; ++i)
            s += std::string(i ? "," : "") + R"({"uniquePk":)" + std::to_string(i) + R"(,"prijs":)" +
                 std::to_string(i) + R"(.25,"tekst":false,"productId":null,"omschrijving":"<p>Regel \"\u00e9\"</p>"})";
        return s + "]";
    }();
    const std::vector<std::string> args = {
        "{}",
        R"({"a":[],"b":{},"c":[[]],"d":[{}],"e":[{"x":[{"y":{}}]},[],{"z":null}]})",
        R"({"i":-9223372036854775808,"u":18446744073709551615,"f":-1.5e-300,"h":0,"k":-0.0})",
        R"({"t":true,"f":false,"n":null,"s":"","e":"\n\t\"\\\/\u0001\ud83d\ude00€"})",
        R"({"regels":)" + regels + R"(,"kop":{"datum":"2026-03-02","regels":[1,[2,[3,[4]]]]}})",
        R"({"a":{"b":{"c":{"d":[1,{"e":[2,{"f":3}]}]}}},"n":4})",
    };
    for (const auto& a : args) {
        SCOPED_TRACE(a.substr(0, 80));
        const std::string payload = R"({"n":3,"naam":"x","args":)" + a + "}";
        auto b = met_taal(NL, [&] { return bericht_van_pagina_lezen(payload); });
        ASSERT_FALSE(b.fout) << *b.fout;
        EXPECT_EQ(b.nummer, std::optional<std::int64_t>(3));
        EXPECT_EQ(b.naam, "x");
        const Json verwacht = Json::parse(a);
        EXPECT_EQ(b.args, verwacht);
        EXPECT_EQ(b.args.dump(), verwacht.dump());  // also the kind of each number
    }
    // A value at the top that is no object, and text after the object, stay refused.
    for (const std::string fout : {R"("tekst")", R"({"n":1,"naam":"x"} {})", R"({"n":1,"naam":"x",})"}) {
        auto b = met_taal(NL, [&] { return bericht_van_pagina_lezen(fout); });
        EXPECT_TRUE(b.fout) << fout;
    }
}

}  // namespace
}  // namespace vz
