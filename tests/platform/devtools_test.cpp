// The switches our browsers start with.
#include "platform/devtools.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace vz;

TEST(Devtools, UitgezetteFunctiesInEenSchakelaar) {
    // Chromium reads only the last --disable-features, so a caller's list must join ours.
    BrowserOpties o;
    o.profielmap = "/tmp/x";
    o.extra = {"--lang=nl", "--disable-features=LocalNetworkAccessChecks"};
    auto a = chromium_argumenten(o);
    auto n = std::count_if(a.begin(), a.end(), [](const std::string& s) { return s.starts_with("--disable-features="); });
    EXPECT_EQ(n, 1);
    auto it = std::find_if(a.begin(), a.end(), [](const std::string& s) { return s.starts_with("--disable-features="); });
    ASSERT_NE(it, a.end());
    EXPECT_NE(it->find(",LocalNetworkAccessChecks"), std::string::npos);
    EXPECT_NE(it->find("Translate"), std::string::npos);
    EXPECT_NE(std::find(a.begin(), a.end(), "--lang=nl"), a.end());
}

// A browser of an earlier run that is still ending holds its profile: the next start waits
// for it, and only for a live process of this computer.
TEST(Devtools, EenVorigeBrowserOpHetProfielLaatEerstLos) {
    namespace fs = std::filesystem;
    const fs::path map = fs::temp_directory_path() / ("vz-profiel-" + std::to_string(::getpid()));
    fs::remove_all(map);
    fs::create_directories(map);
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const auto slot = [&](const std::string& doel) {
        fs::remove(map / "SingletonLock");
        fs::create_symlink(doel, map / "SingletonLock");
    };
    using std::chrono::milliseconds;
    EXPECT_TRUE(browserprofiel_vrij_afwachten(map.string(), milliseconds(0))) << "no lock";

    // A child that lives until it is told to end; reaped at once, as an ended browser is.
    int pijp[2];
    ASSERT_EQ(::pipe(pijp), 0);
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        ::close(pijp[1]);
        char c;
        (void)::read(pijp[0], &c, 1);
        ::_exit(0);
    }
    ::close(pijp[0]);
    std::thread oogster([kind] { ::waitpid(kind, nullptr, 0); });

    slot(std::string("andere-computer-") + std::to_string(kind));
    EXPECT_TRUE(browserprofiel_vrij_afwachten(map.string(), milliseconds(0))) << "another computer's lock";
    slot(std::string(host) + "-" + std::to_string(kind));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(browserprofiel_vrij_afwachten(map.string(), milliseconds(100))) << "a live browser past the deadline";
    EXPECT_GE(std::chrono::steady_clock::now() - begin, milliseconds(100));

    // The browser ends while the next start waits for it.
    auto wachten = std::async(std::launch::async, [&] {
        return browserprofiel_vrij_afwachten(map.string(), std::chrono::seconds(30));
    });
    ::close(pijp[1]);
    EXPECT_TRUE(wachten.get()) << "the browser ended";
    oogster.join();
    EXPECT_TRUE(browserprofiel_vrij_afwachten(map.string(), milliseconds(0))) << "a lock left by an ended process";
    fs::remove_all(map);
}

// A JSON text that travels as a string value is quoted by hand in one pass; it must read back
// as the same string and be written as the library writes it.
TEST(Devtools, AanhalenAlsDeBibliotheek) {
    std::string alle_stuurtekens;
    for (int c = 0; c < 0x20; ++c) alle_stuurtekens += static_cast<char>(c);
    const std::vector<std::string> teksten = {
        "", "gewoon", "\"", "\\", "\\\"", "a\"b\\c", alle_stuurtekens, "\x7f", "é € 😀 \xE2\x80\xA8",
        R"({"regels":[{"omschrijving":"<p>\"x\"</p>","pad":"C:\\map"}],"n":1})", std::string(3, '\0') + "x",
    };
    for (const auto& t : teksten) {
        SCOPED_TRACE(Json(t).dump());
        std::string uit = "vooraf:";
        json_aanhalen(uit, t);
        EXPECT_EQ(uit, "vooraf:" + Json(t).dump());
        EXPECT_EQ(Json::parse(uit.substr(7)).get<std::string>(), t);
    }
}

// The answer for the page is written and quoted in one pass, in parts: the same text as
// writing the value and then quoting it, for every kind of value and across the parts' edges.
TEST(Devtools, AangehaaldSchrijvenAlsTekstEnAanhalen) {
    Json groot = Json::array();
    for (int i = 0; i < 4000; ++i)
        groot.push_back({{"i", i}, {"s", std::string(static_cast<size_t>(i % 40), "\"\\x\n"[i % 4])}, {"f", i * 0.1}});
    const std::vector<Json> waarden = {
        Json(), Json(true), Json(-12), Json(18446744073709551615ull), Json(1.5e-7), Json(""), Json("a\"b\\c\u0001"),
        Json("fout \xff\xfe bytes"), Json::array(), Json::object(),
        Json{{"tekst", "é € 😀"}, {"lijst", {1, "twee", nullptr, {{"x", "\u2028"}}}}, {"leeg", Json::object()}}, groot,
    };
    for (const auto& w : waarden) {
        const std::string tekst = w.dump(-1, ' ', false, Json::error_handler_t::replace);
        SCOPED_TRACE(tekst.substr(0, 60));
        std::string verwacht;
        json_aanhalen(verwacht, tekst);
        std::string uit;
        size_t delen = 0;
        json_aangehaald_schrijven([&](std::string_view d) { uit += d, ++delen; }, w);
        EXPECT_EQ(uit, verwacht);
        if (verwacht.size() > 100000) {
            EXPECT_GT(delen, 3u);  // handed on in parts, not whole
        }
    }
}
