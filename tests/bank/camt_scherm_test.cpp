// The CAMT import through the real window: the page sends a statement as Base64 with api().
#include <stdlib.h>

#include <gtest/gtest.h>

#include "camthulp.h"
#include "kern/base64.h"
#include "kern/uitkomst.h"

TEST(CamtScherm, TweeKeerVanafDePagina) {
    vzt::TijdelijkeMap map;
    const std::string m = map.pad.string();
    const std::string script =
        "const bestanden = [{naam: 'camt053.v2.minimal.xml', data: '" +
        vz::base64_coderen(vzt::fixture("camt053.v2.minimal.xml")) +
        "'}];"
        "const eerst = await api('bank_camt', {bestanden});"
        "const dan = await api('bank_camt', {bestanden});"
        "return {eerst, dan};";
    ::setenv("VZ_SCRIPT", script.c_str(), 1);
    int status = -1;
    const std::string uit = vzt::uitvoeren("env -u XDG_RUNTIME_DIR -u VELDORIX_DB VELDORIX_VENSTER=verborgen APPDATA='" + m +
                                               "/roaming' LOCALAPPDATA='" + m + "/local' HOME='" + m + "' TMPDIR='" + m +
                                               "' '" + VZ_SCHERMTEST + "' \"$VZ_SCRIPT\" 2>'" + m + "/fout.txt'",
                                           &status);
    ::unsetenv("VZ_SCRIPT");
    ASSERT_EQ(status, 0) << vzt::lees(map / "fout.txt");
    auto j = vz::Json::parse(uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << uit;
    EXPECT_EQ(j["eerst"]["nieuw"], 1) << j;
    EXPECT_EQ(j["dan"]["nieuw"], 0) << j;
    EXPECT_EQ(j["dan"]["al"], 1) << j;
}
