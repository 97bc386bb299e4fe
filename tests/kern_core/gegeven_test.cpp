// Opdracht::gegeven: a key of the request that is there, even as null, against one left out.
#include <gtest/gtest.h>

#include "hulp.h"
#include "kern/kern.h"

namespace vz {
namespace {

using toets::TijdelijkeStaat;

const Aanroeper VENSTER{"00112233aabbccdd", "anna op werkplek"};

TEST(Dispatcher, GegevenOnderscheidtNullVanWeggelaten) {
    TijdelijkeStaat st;
    ArmRegister r;
    Diensten diensten;
    r.opdracht({.naam = "klant_save",
                .args = {arg::waarde_optie("lijst")},
                .slot = Slotvorm::geen,
                .arm = [](Opdracht& op) -> Uitkomst<Json> {
                    return Json{{"gegeven", op.gegeven("lijst")}, {"null", op.waarde("lijst").is_null()}};
                }});
    r.opdracht({.naam = "product_opslaan",
                .slot = Slotvorm::geen,
                .arm = [](Opdracht& op) -> Uitkomst<Json> { return Json(op.gegeven("lijst")); }});
    struct Geval {
        Json args, verwacht;
    };
    const Geval gevallen[] = {
        {Json::object(), Json{{"gegeven", false}, {"null", true}}},
        {Json{{"lijst", nullptr}}, Json{{"gegeven", true}, {"null", true}}},
        {Json{{"lijst", Json::array()}}, Json{{"gegeven", true}, {"null", false}}},
        {Json::array({1, 2}), Json{{"gegeven", false}, {"null", true}}},
    };
    for (const auto& g : gevallen) {
        auto a = opdracht_uitvoeren(r, diensten, *st, VENSTER, "klant_save", g.args);
        ASSERT_TRUE(a) << a.error();
        EXPECT_EQ(*a, g.verwacht) << g.args;
    }
    // A key the declaration does not name is a fault of the program, answered as one.
    auto a = opdracht_uitvoeren(r, diensten, *st, VENSTER, "product_opslaan", Json{{"lijst", 1}});
    ASSERT_FALSE(a);
    EXPECT_NE(a.error().find("panicked"), std::string::npos) << a.error();
}

}  // namespace
}  // namespace vz
