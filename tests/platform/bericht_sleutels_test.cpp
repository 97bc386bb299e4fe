// A message from the page that names a key twice in one object is refused whole: the tree
// would keep only the last value.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vz
