// The event pump of a computer that holds the database, on a real session registry.
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/opstart.h"
#include "kern/sessies.h"
#include "tools/afwachten.h"

using namespace vz;
using namespace std::chrono_literals;

namespace {

struct Ontvanger : Toepassing {
    std::mutex m;
    std::vector<Json> ontvangen;
    void gebeurtenis_sturen(const std::string& naam, const Json& inhoud) override {
        std::lock_guard l(m);
        if (naam == "veldorix") ontvangen.push_back(inhoud);
    }
    void herstarten() override {}
    void titel_zetten(const std::string&) override {}
    std::vector<Json> kopie() {
        std::lock_guard l(m);
        return ontvangen;
    }
};

}  // namespace

TEST(PompLokaalTest, AnderenWelEigenSessieNiet) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    auto database = std::make_shared<DatabaseStaat>(std::string(":memory:"), std::move(*db));
    auto staat = std::make_shared<AppStaat>();
    staat->database = database;
    staat->aanroeper = {"eigen0123456789a", "zoz op KANTOOR"};
    auto* ontvanger = new Ontvanger();  // lives as long as the pump thread
    SessieRegister& r = sessie_register(*database);
    r.wijziging_melden("start", 1, false, Aanroeper{"elders", "x"});  // before the pump: never delivered
    gebeurtenispomp_starten(staat, ontvanger, {});
    // The pump's session is active once it has read the ring's place, under the same lock.
    ASSERT_TRUE(test::afwachten([&] { return r.sessie_actief(staat->aanroeper.sessie); }));
    r.wijziging_melden("klant", 7, false, staat->aanroeper);
    r.wijziging_melden("factuur", 12, true, Aanroeper{"werkplek-1", "anna op LAPTOP"});
    r.wijziging_melden("klant", 8, false, Aanroeper{"relay:eigen0123456789a", "zoz via relay"});
    // A last notice from elsewhere: once it is in, the pump has handled the three before it.
    r.wijziging_melden("einde", 1, false, Aanroeper{"werkplek-2", "bert op PC"});
    std::vector<Json> events;
    auto lezen = [&] {
        events.clear();
        for (const auto& o : ontvanger->kopie()) {
            EXPECT_EQ(o["soort"], "events");
            for (const auto& e : o["events"]) events.push_back(e);
        }
        return !events.empty() && events.back()["soort"] == "einde";
    };
    ASSERT_TRUE(test::afwachten(lezen)) << Json(events).dump();
    events.pop_back();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["soort"], "factuur");
    EXPECT_EQ(events[0]["sessie"], "werkplek-1");
}
