// The service addresses from the environment, and finding the browser in PATH.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "kern/base64.h"
#include "platform/devtools.h"
#include "platform/omgeving.h"
#include "test_hulp.h"

namespace fs = std::filesystem;
using namespace vz;

// Runs the environment readers over tables of raw values and compares each result with the
// expected one. The variables are process-wide state, so each test sets them right before the call
// and afterwards clears them or puts the old values back. The browser search gets a PATH built
// from temporary folders, and the start page is checked by decoding its data URL, without a
// browser.
TEST(Omgeving, MakerDienstAdres) {
    struct Geval {
        std::optional<std::string> waarde;
        std::string adres;
    };
    const Geval gevallen[] = {
        {std::nullopt, MAKER_DIENST},
        {"", MAKER_DIENST},
        {"\xff\xfe", MAKER_DIENST},  // not UTF-8
        {" http://127.0.0.1:9/x ", " http://127.0.0.1:9/x "},  // taken as it is
    };
    for (const auto& g : gevallen) {
        if (g.waarde)
            ::setenv("VELDORIX_API", g.waarde->c_str(), 1);
        else
            ::unsetenv("VELDORIX_API");
        EXPECT_EQ(maker_dienst_adres(), g.adres) << g.waarde.value_or("(niet gezet)");
    }
    ::unsetenv("VELDORIX_API");
}

TEST(Omgeving, EenLezerVoorDeOmgeving) {
    struct Geval {
        std::optional<std::string> waarde;
        std::optional<std::string> gelezen;
    };
    const Geval gevallen[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},  // empty counts as unset
        {"a\xff", std::nullopt},  // not UTF-8
        {" x ", " x "},
        {"één", "één"},
    };
    for (const auto& g : gevallen) {
        if (g.waarde)
            ::setenv("VELDORIX_PROEF", g.waarde->c_str(), 1);
        else
            ::unsetenv("VELDORIX_PROEF");
        EXPECT_EQ(omgevingswaarde("VELDORIX_PROEF"), g.gelezen) << g.waarde.value_or("(niet gezet)");
        // The fallback replaces whatever the reader rejects: unset, empty and "a\xff" all give
        // "s", while " x " keeps its spaces.
        EXPECT_EQ(omgevingswaarde_of("VELDORIX_PROEF", "s"), g.gelezen.value_or("s"));
    }
    ::unsetenv("VELDORIX_PROEF");
}

TEST(Omgeving, BeeldschermVolgtDeLezer) {
    // Copies, not the pointers from getenv, because a later setenv or unsetenv may invalidate
    // those; nullopt remembers that a variable was unset.
    std::optional<std::string> oud[2];
    const char* namen[] = {"DISPLAY", "WAYLAND_DISPLAY"};
    for (int i = 0; i < 2; ++i)
        if (const char* w = std::getenv(namen[i])) oud[i] = w;
    struct Geval {
        const char *display, *wayland;
        bool aanwezig;
    } gevallen[] = {
        {nullptr, nullptr, false}, {"", "", false}, {":1", nullptr, true}, {"", "wayland-0", true}, {"\xff", nullptr, false},
    };
    // One usable variable is enough: an empty DISPLAY beside "wayland-0" gives true, but "\xff"
    // alone gives false.
    for (const auto& g : gevallen) {
        for (int i = 0; i < 2; ++i) {
            const char* w = i == 0 ? g.display : g.wayland;
            if (w) ::setenv(namen[i], w, 1);
            else ::unsetenv(namen[i]);
        }
        EXPECT_EQ(beeldscherm_aanwezig(), g.aanwezig) << (g.display ? g.display : "-") << (g.wayland ? g.wayland : "-");
    }
    for (int i = 0; i < 2; ++i) {
        if (oud[i]) ::setenv(namen[i], oud[i]->c_str(), 1);
        else ::unsetenv(namen[i]);
    }
}

TEST(Omgeving, ChromiumInPath) {
    test::TijdelijkeOmgeving omgeving;
    const char* oud = std::getenv("PATH");
    std::string oud_pad = oud ? oud : "";
    fs::create_directories(omgeving.map / "a");
    fs::create_directories(omgeving.map / "b/chromium");  // a folder of that name is no program
    ::setenv("PATH", ("::" + (omgeving.map / "b").string() + ":" + (omgeving.map / "a").string()).c_str(), 1);
    // The two leading colons make empty PATH entries, b holds only a folder and a is still empty,
    // so nothing is found.
    EXPECT_EQ(chromium_pad(), std::nullopt);
    std::ofstream(omgeving.map / "a/chromium-browser") << "#!/bin/sh\n";
    // A file made by ofstream has no execute permission, so it is added before the second search.
    fs::permissions(omgeving.map / "a/chromium-browser", fs::perms::owner_all);
    EXPECT_EQ(chromium_pad(), (omgeving.map / "a/chromium-browser").string());
    ::setenv("PATH", oud_pad.c_str(), 1);
}

TEST(Omgeving, AppStartpaginaDraagtDeTitel) {
    std::string a = app_startpagina("VELDORIX ZEV · <x>&");
    const std::string begin = "data:text/html;charset=utf-8;base64,";
    // Must stop the test here: substr throws when the string is shorter than the prefix.
    ASSERT_TRUE(a.starts_with(begin)) << a;
    auto html = base64_decoderen(a.substr(begin.size()));
    ASSERT_TRUE(html);
    // The markup characters come back escaped, while the middle dot passes through as plain UTF-8
    // bytes.
    EXPECT_EQ(std::string(html->begin(), html->end()), "<title>VELDORIX ZEV · &lt;x&gt;&amp;</title>");
}
