// The schedule arms through the real window: the program's first start makes the database,
// the page asks through api(), the reply comes back into the page.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "kern/uitkomst.h"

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
    const std::string opdracht = "env -u XDG_RUNTIME_DIR -u VELDORIX_DB VELDORIX_VENSTER=verborgen APPDATA='" + m +
                                 "/roaming' LOCALAPPDATA='" + m + "/local' HOME='" + m + "' TMPDIR='" + m + "' '" +
                                 VZ_SCHERMTEST + "' \"$VZ_SCRIPT\" 2>'" + m + "/fout.txt'";
    ::setenv("VZ_SCRIPT", script.c_str(), 1);
    std::string uit;
    FILE* p = ::popen(opdracht.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) uit.append(buf, n);
    const int status = ::pclose(p);
    ::unsetenv("VZ_SCRIPT");

    std::time_t nu = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&nu, &tm);
    char vandaag[16];
    std::strftime(vandaag, sizeof vandaag, "%Y-%m-%d", &tm);

    std::string fout;
    if (FILE* f = std::fopen((map / "fout.txt").c_str(), "r")) {
        while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) fout.append(buf, n);
        std::fclose(f);
    }
    fs::remove_all(map);
    ASSERT_EQ(status, 0) << fout;
    auto j = vz::Json::parse(uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << uit;
    EXPECT_EQ(j["lijst"], (vz::Json{{"rijen", vz::Json::array()}, {"vandaag", vandaag}}));
    EXPECT_EQ(j["fout"], "Deze planning bestaat niet (meer).");
}

}  // namespace
