// The dialogs through a stand-in zenity on PATH that records its arguments.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/dialogen.h"
#include "test_hulp.h"

namespace fs = std::filesystem;
using namespace vz;

// Each test writes a small shell script named zenity, puts it first on PATH, calls a dialog
// function and then checks both the returned path and the arguments the script logged. The script
// and its log live in the fixture's temporary folder, so stub() has to run before the dialog call
// and argumenten() after it. The member order matters too: bin and log are built from omgeving.
class DialoogTest : public ::testing::Test {
protected:
    test::TijdelijkeOmgeving omgeving;
    std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";
    fs::path bin = omgeving.map / "bin";
    fs::path log = omgeving.map / "zenity.log";

    // The answer sits between single quotes in the script, so it must not contain one itself.
    // Calling this again replaces the script, and PATH is rebuilt from oud_pad so that it doesn't
    // grow.
    void stub(const std::string& antwoord, int code = 0) {
        fs::create_directories(bin);
        std::ofstream(bin / "zenity") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log.string()
                                      << "'\nprintf '%s\\n' '" << antwoord << "'\nexit " << code << "\n";
        fs::permissions(bin / "zenity", fs::perms::owner_all);
        ::setenv("PATH", (bin.string() + ":" + oud_pad).c_str(), 1);
        ::setenv("DISPLAY", ":99", 1);
    }
    // Returns the arguments of the latest run only, since the script overwrites its log. An
    // argument with a line break in it comes back as several entries.
    std::vector<std::string> argumenten() {
        std::ifstream in(log);
        std::vector<std::string> a;
        for (std::string r; std::getline(in, r);) a.push_back(r);
        return a;
    }
    void TearDown() override {
        ::setenv("PATH", oud_pad.c_str(), 1);
        ::unsetenv("DISPLAY");
    }
};

TEST_F(DialoogTest, ZonderSchermGeannuleerd) {
    // Comes before the unsetenv calls because stub() sets DISPLAY.
    stub("/gekozen.png");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(bestand_kiezen("Logo kiezen", {{"Afbeeldingen", "*.png"}}), std::nullopt);
    EXPECT_EQ(map_kiezen("Map"), std::nullopt);
    EXPECT_FALSE(fs::exists(log)) << "no dialog program was started";
}

TEST_F(DialoogTest, OpenenMetFilters) {
    stub("/home/x/logo.png");
    auto p = bestand_kiezen("Logo kiezen", {{"Afbeeldingen", "*.png;*.jpg"}, {"Alle bestanden", "*.*"}});
    EXPECT_EQ(p, "/home/x/logo.png");
    // The whole list is compared, so order and extra arguments count. The semicolon between
    // patterns becomes a space, and "*.*" becomes "*", which also matches names without a dot.
    std::vector<std::string> verwacht = {"--file-selection", "--title=Logo kiezen",
                                         "--file-filter=Afbeeldingen | *.png *.jpg", "--file-filter=Alle bestanden | *"};
    EXPECT_EQ(argumenten(), verwacht);
}

TEST_F(DialoogTest, OpslaanVultExtensieAan) {
    stub("/home/x/export");
    // The proposed name of 1200 characters must reach zenity cut to 1000, and the chosen path,
    // which has no extension, gets ".xlsx".
    auto p = bestand_kiezen("Opslaan", {{"Excel-werkmap", "*.xlsx"}}, std::string(1200, 'a'), "xlsx", true);
    EXPECT_EQ(p, "/home/x/export.xlsx");
    auto a = argumenten();
    EXPECT_NE(std::find(a.begin(), a.end(), "--save"), a.end());
    EXPECT_NE(std::find(a.begin(), a.end(), "--confirm-overwrite"), a.end());
    EXPECT_NE(std::find(a.begin(), a.end(), "--filename=" + std::string(1000, 'a')), a.end());
}

TEST_F(DialoogTest, GeannuleerdEnMap) {
    stub("", 1);
    EXPECT_EQ(bestand_kiezen("x", {}), std::nullopt);
    stub("/backups");
    EXPECT_EQ(map_kiezen("Map voor de backups", "/start"), "/backups");
    auto a = argumenten();
    EXPECT_NE(std::find(a.begin(), a.end(), "--directory"), a.end());
    // The start folder is passed with a slash added at its end.
    EXPECT_NE(std::find(a.begin(), a.end(), "--filename=/start/"), a.end());
}

// Several files at once: zenity answers one path a line (a "|" belongs to a name), the order
// kept; a cancel answers none.
TEST_F(DialoogTest, MeerdereBestanden) {
    // The script prints one more line break after this answer, so the output ends in an empty line
    // that must not become a third path.
    stub("/home/x/a|b.pdf\n/home/x/c d.png\n");
    auto p = bestanden_kiezen("Bijlagen kiezen", {{"Alle bestanden", "*.*"}});
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (std::vector<std::string>{"/home/x/a|b.pdf", "/home/x/c d.png"}));
    auto a = argumenten();
    EXPECT_NE(std::find(a.begin(), a.end(), "--multiple"), a.end());
    // The argument is "--separator=" plus a line break; the log reader splits there, which leaves
    // this entry without its value.
    EXPECT_NE(std::find(a.begin(), a.end(), "--separator="), a.end()) << "the separator is a new line";
    EXPECT_EQ(std::find(a.begin(), a.end(), "--save"), a.end());
    stub("", 1);
    EXPECT_EQ(bestanden_kiezen("x", {}), std::nullopt);
}
