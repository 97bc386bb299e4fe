// The schedule arms through the real window: the program's first start makes the database,
// the page asks through api(), the reply comes back into the page.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "kern/uitkomst.h"
#include "schermtest.h"

namespace fs = std::filesystem;

namespace {

TEST(PlanningScherm, PlanningenEnOnbekendePlanning) {
    std::string sjabloon = "/tmp/vz-planning-scherm-XXXXXX";
    const fs::path map = ::mkdtemp(sjabloon.data());
    const std::string m = map.string();
    const std::string script =
        "const lijst = await api('planningen', {});"
        "let fout = null;"
        "try { await api('planning', {planningId: 5}); } catch (e) { fout = String(e); }"
        "return {lijst, fout};";
    const auto run = vz::toets::schermtest_draaien(map, {script});
    const std::string& uit = run.uit;
    const int status = run.code;

    std::time_t nu = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&nu, &tm);
    char vandaag[16];
    std::strftime(vandaag, sizeof vandaag, "%Y-%m-%d", &tm);

    const std::string fout = run.fout;
    fs::remove_all(map);
    ASSERT_EQ(status, 0) << fout;
    auto j = vz::Json::parse(uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << uit;
    EXPECT_EQ(j["lijst"], (vz::Json{{"rijen", vz::Json::array()}, {"vandaag", vandaag}}));
    EXPECT_EQ(j["fout"], "Deze planning bestaat niet (meer).");
}

}  // namespace
