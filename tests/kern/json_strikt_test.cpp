// Strict reading of side files: a key given twice, at any depth, is damage.
#include <gtest/gtest.h>

#include "kern/json_strikt.h"

namespace vz {
namespace {

TEST(JsonStrikt, EenSleutelTweeKeerIsKapot) {
    struct Geval {
        const char* tekst;
        bool leesbaar;
    };
    const Geval gevallen[] = {
        {R"({"a": 1, "b": 2})", true},
        {R"({"a": 1, "a": 1})", false},
        {R"({"a": {"b": 1, "b": 2}})", false},
        {R"([{"a": 1}, {"a": 2}])", true},  // equal keys in two objects
        {R"({"a": {"x": 1}, "b": {"x": 2}})", true},
        {R"([{"a": 1, "c": {"d": 1}, "a": 2}])", false},  // after a nested object closed
        {"[1, 2", false},
        {"", false},
        {"\"tekst\"", true},
    };
    for (const auto& g : gevallen) EXPECT_EQ(!json_strikt_lezen(g.tekst).is_discarded(), g.leesbaar) << g.tekst;
    EXPECT_EQ(json_strikt_lezen(R"({"a": [1, {"b": true}]})"), Json::parse(R"({"a": [1, {"b": true}]})"));
}

}  // namespace
}  // namespace vz
