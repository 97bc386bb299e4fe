// An opdracht whose arm throws, with crash capture installed as the program entry does:
// the answer names the task and holds "panicked", and one report waits in the folder.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "backup/crash.h"
#include "backup/crash_opslag.h"
#include "kern/kern.h"
#include "opwaardering/openen.h"
#include "overname/nieuw.h"

namespace fs = std::filesystem;
using namespace vz;

TEST(CrashAppTest, ArmDieGooitGeeftPaniekEnRapport) {
    std::string s = "/tmp/vz-crashapp-XXXXXX";
    fs::path map = ::mkdtemp(s.data());
    crash_installeren(map.string());
    crash_teller_terugzetten();
    fs::path db = map / "veldorix.sqlite";
    ASSERT_TRUE(database_nieuw_maken(db.string()));
    auto staat = database_openen(db.string(), {.schema_vergrendeld = true});
    ASSERT_TRUE(staat);

    ArmRegister arms;
    Diensten diensten;
    arms.exact("klanten", [](Opdracht&) -> Uitkomst<Json> { throw std::out_of_range("index 7 buiten bereik"); });
    auto u = opdracht_taak(arms, diensten, **staat, Aanroeper{"s", "n"}, "klanten", Json::object(), EN);
    ASSERT_FALSE(u);
    EXPECT_EQ(u.error(), "Task klanten stopped unexpectedly (panicked): index 7 buiten bereik");

    auto lijst = rapporten_lijst(map / "crashrapporten");
    ASSERT_EQ(lijst.size(), 1u);
    const std::string& t = lijst[0].second.tekst;
    EXPECT_NE(t.find("exception class    : panic\n"), std::string::npos) << t;
    EXPECT_NE(t.find("exception message  : index 7 buiten bereik\n"), std::string::npos) << t;
    EXPECT_NE(t.find("kern/dispatcher.cpp:"), std::string::npos) << "the catch-all is the location";
    EXPECT_NE(t.find("call klanten"), std::string::npos) << "the log ring's lines";

    // The same fault again within the week: answered the same way, no second report.
    u = opdracht_taak(arms, diensten, **staat, Aanroeper{"s", "n"}, "klanten", Json::object(), NL);
    ASSERT_FALSE(u);
    EXPECT_NE(u.error().find("panicked"), std::string::npos);
    EXPECT_EQ(rapporten_lijst(map / "crashrapporten").size(), 1u);

    // A route that throws outside the dispatcher (the forwarding to a main computer).
    u = opdracht_taak_via("klanten", DE, []() -> Uitkomst<Json> { throw std::runtime_error("doorsturen stuk"); });
    ASSERT_FALSE(u);
    EXPECT_EQ(u.error(), "Aufgabe klanten wurde unerwartet abgebrochen (panicked): doorsturen stuk");
    auto na = rapporten_lijst(map / "crashrapporten");
    ASSERT_EQ(na.size(), 2u);
    int via_taak = 0;
    for (const auto& [p, r] : na)
        via_taak += r.tekst.find("message:\ndoorsturen stuk\n") != std::string::npos &&
                    r.tekst.find("kern/kern.cpp:") != std::string::npos;
    EXPECT_EQ(via_taak, 1) << "the task frame's catch-all is the location";
    staat->reset();
    crash_installeren(std::nullopt);
    fs::remove_all(map);
}
