// The CAMT import through the real window: the page sends a statement as Base64 with api().
#include <stdlib.h>

#include <gtest/gtest.h>

#include "camthulp.h"
#include "kern/base64.h"
#include "kern/uitkomst.h"
#include "schermtest.h"

// One script makes both calls with the same file, so the second meets what the first stored. A
// repeated import must add nothing: the booking moves from nieuw to al.
TEST(CamtScherm, TweeKeerVanafDePagina) {
    vzt::TijdelijkeMap map;
    const std::string script =
        "const bestanden = [{naam: 'camt053.v2.minimal.xml', data: '" +
        vz::base64_coderen(vzt::fixture("camt053.v2.minimal.xml")) +
        "'}];"
        "const eerst = await api('bank_camt', {bestanden});"
        "const dan = await api('bank_camt', {bestanden});"
        "return {eerst, dan};";
    const auto run = vz::toets::schermtest_draaien(map.pad, {script});
    const std::string& uit = run.uit;
    ASSERT_EQ(run.code, 0) << run.fout;
    // Parsing with exceptions off yields a discarded value on bad output, so the next check can
    // show the raw text.
    auto j = vz::Json::parse(uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << uit;
    EXPECT_EQ(j["eerst"]["nieuw"], 1) << j;
    EXPECT_EQ(j["dan"]["nieuw"], 0) << j;
    EXPECT_EQ(j["dan"]["al"], 1) << j;
}
