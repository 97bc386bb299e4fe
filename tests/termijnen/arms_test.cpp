// The schedule arms through the dispatcher frame, and today's date as the database computer sees it.
#include <cstdlib>
#include <ctime>
#include <memory>

#include <gtest/gtest.h>

#include "tijdzone.h"

#include "db/staat.h"
#include "kern/dispatcher.h"
#include "kern/taal.h"
#include "planning_db.h"
#include "termijnen/arms_termijnen.h"
#include "termijnen/planning.h"

namespace vz {
namespace {

// Works out the date with the C library alone, so that planning_vandaag is compared with something
// other than itself.
std::string lokale_datum() {
    std::time_t nu = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&nu, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// Asks for today's date under two time zones, with the same database open throughout.
TEST(PlanningVandaag, LokaleDatumVanDeDatabasecomputer) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    // 26 hours apart: the two zones never share a date.
    std::string oost, west;
    {
        // The sign in a POSIX zone string counts westward: KIR-14 is 14 hours ahead of UTC and
        // BAK+12 is 12 behind. At 11:00 UTC on the 5th it is 01:00 on the 6th in the first and
        // 23:00 on the 4th in the second.
        test::Tijdzone tz("KIR-14");
        auto v = planning_vandaag(*db);
        ASSERT_TRUE(v);
        oost = iso_datum(*v);
        EXPECT_EQ(oost, lokale_datum());
    }
    {
        test::Tijdzone tz("BAK+12");
        auto v = planning_vandaag(*db);
        ASSERT_TRUE(v);
        west = iso_datum(*v);
        EXPECT_EQ(west, lokale_datum());
    }
    // Fails if the date came from UTC or was remembered from the first call.
    EXPECT_NE(oost, west);
}

class PlanningArms : public ::testing::Test {
protected:
    // SetUp moves t.db into staat, so tests must use staat->db. Being declared first, t is
    // destroyed after staat.
    proef::PlanningDb t;
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    void SetUp() override {
        proef::klant(t.db, 1, "Acme BV");
        staat.reset(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
        registreer_termijnen(arms);
    }
    // Takes the arguments as JSON text and sends them through the same dispatcher call for each
    // arm, as session s1. The result holds either the answer or the error text.
    Uitkomst<Json> vraag(std::string_view naam, const char* args) {
        return opdracht_uitvoeren(arms, diensten, *staat, Aanroeper{"s1", "Tester"}, naam, Json::parse(args));
    }
};

TEST_F(PlanningArms, DoorHetFrame) {
    const std::string vandaag = iso_datum(*planning_vandaag(staat->db));
    auto lijst = vraag("planningen", "{}");
    ASSERT_TRUE(lijst) << lijst.error();
    EXPECT_EQ(*lijst, (Json{{"rijen", Json::array()}, {"vandaag", vandaag}}));
    // The arguments are null here and an empty object further down; both are accepted.
    auto beurt = vraag("planning_aan_de_beurt", "null");
    ASSERT_TRUE(beurt) << beurt.error();
    EXPECT_EQ((*beurt)["perioden"], 0);

    // A missing id and an id given as text get the same message. A number that matches no schedule
    // gets a different one, in the language set around the call.
    EXPECT_EQ(vraag("planning", "{}").error(), "planningId ontbreekt");
    EXPECT_EQ(vraag("planning", R"({"planningId":"3"})").error(), "planningId ontbreekt");
    EXPECT_EQ(vraag("planning", R"({"planningId":3})").error(), "Deze planning bestaat niet (meer).");
    EXPECT_EQ(met_taal(EN, [&] { return vraag("planning", R"({"planningId":3})").error(); }),
              "This schedule no longer exists.");
    EXPECT_EQ(met_taal(DE, [&] { return vraag("planning", R"({"planningId":3})").error(); }),
              "Diese Planung gibt es nicht (mehr).");

    auto basis = proef::factuur(staat->db, 1, std::nullopt, 10, 12.1);
    // A daily schedule anchored today has exactly one period due, which the counts below rely on.
    auto id = proef::planning(staat->db, basis, {.naam = "Huur", .eenheid = "dag", .anker = vandaag});
    // With id 1 this sends 1.7, which must find schedule 1; rounding would look for 2.
    auto een = vraag("planning", ("{\"planningId\":" + std::to_string(id) + ".7}").c_str());  // cut toward zero
    ASSERT_TRUE(een) << een.error();
    EXPECT_EQ((*een)["naam"], "Huur");
    EXPECT_EQ((*een)["status"], "aanDeBeurt");
    EXPECT_EQ((*een)["komend"].size(), 6u);
    auto nu = vraag("planning_aan_de_beurt", "{}");
    ASSERT_TRUE(nu);
    EXPECT_EQ((*nu)["perioden"], 1);
    EXPECT_EQ((*nu)["rijen"][0]["periode"], vandaag);
    // The start question asks the figures alone; anything but true asks for the rows too.
    auto aantal = vraag("planning_aan_de_beurt", R"({"aantal":true})");
    ASSERT_TRUE(aantal) << aantal.error();
    // Compared as a whole, so a "rijen" key in this answer would fail the test.
    EXPECT_EQ(*aantal, (Json{{"perioden", 1}, {"planningen", 1}, {"vandaag", vandaag}}));
    auto anders = vraag("planning_aan_de_beurt", R"({"aantal":1})");
    ASSERT_TRUE(anders);
    EXPECT_EQ(*anders, *nu);
}

}  // namespace
}  // namespace vz
