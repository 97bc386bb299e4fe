// The timers with pinned clocks: rounding, the cap of a day, midnight, summer time, a second
// start and a second stop, discarding, and a refused entry that leaves the timer running.
#include <gtest/gtest.h>

#include "hulp.h"
#include "uren/timer.h"

namespace vz {
namespace {

using test::antwoord;
using test::utc;

struct Timers : test::UrenDb {
    void afronden(int a) { sql("UPDATE urenconfig SET Afronden = " + std::to_string(a)); }
    Json start(std::int64_t op, const Json& args = Json::object(), const std::string& wie = "PC1") {
        return antwoord([&] { return uren_timer_start(db, args, wie, op); });
    }
    Json stop(std::int64_t op, const Json& args = Json::object(), const std::string& wie = "PC1") {
        return antwoord([&] { return uren_timer_stop(db, args, wie, op); });
    }
    Json timer(std::int64_t op, const std::string& wie = "PC1") {
        return antwoord([&] { return uren_timer(db, wie, op); });
    }
    // The entry a stop saved: date, begin, end, minutes.
    Json entry(const Json& gestopt) {
        return rij("SELECT Datum, Begin, Eind, Minuten FROM uren WHERE ID = " + gestopt["uur"]["id"].dump());
    }
};

TEST(UrenTimer, AfrondenEnEenDagHooguit) {
    Timers t;
    const auto begin = utc(2024, 3, 5, 8, 0, 10);  // 09:00:10 local
    struct Geval {
        int afronden;
        std::int64_t seconden;
        std::int64_t minuten;
        std::string eind;
    } gevallen[] = {
        {15, 7 * 60 + 20, 15, "09:15"}, {15, 15 * 60, 15, "09:15"}, {15, 16 * 60 + 10, 30, "09:30"},
        {60, 61 * 60, 120, "11:00"},    {1, 20, 1, "09:01"},        {1, 0, 1, "09:01"},
        {1, 90, 2, "09:02"},            // 1.5 minutes round to the nearest: 2
        {5, 30 * 3600, 1440, "09:00"},  // 30 hours: one whole day, ending where it began
    };
    for (const auto& g : gevallen) {
        t.afronden(g.afronden);
        ASSERT_TRUE(t.start(begin, {{"klantId", 1}}).is_object());
        auto r = t.stop(begin + g.seconden);
        ASSERT_TRUE(r.is_object()) << r;
        EXPECT_EQ(r["uur"]["minuten"], g.minuten) << g.afronden << " " << g.seconden;
        EXPECT_EQ(t.entry(r), Json({{"Datum", "2024-03-05"}, {"Begin", "09:00"}, {"Eind", g.eind}, {"Minuten", g.minuten}}))
            << g.afronden << " " << g.seconden;
    }
    EXPECT_EQ(t.timer(begin), nullptr);
}

TEST(UrenTimer, OverMiddernachtEnZomertijd) {
    Timers t;
    struct Geval {
        std::int64_t start, stop;
        Json entry;
    } gevallen[] = {
        // 23:50 stopped 30 minutes later: on the start date, till 00:20.
        {utc(2024, 3, 5, 22, 50), utc(2024, 3, 5, 23, 20),
         {{"Datum", "2024-03-05"}, {"Begin", "23:50"}, {"Eind", "00:20"}, {"Minuten", 30}}},
        // Across the spring change: 01:30 winter time, 3.5 hours later the clock reads 06:00.
        {utc(2024, 3, 31, 0, 30), utc(2024, 3, 31, 4, 0),
         {{"Datum", "2024-03-31"}, {"Begin", "01:30"}, {"Eind", "06:00"}, {"Minuten", 210}}},
        // The autumn change repeats 02:00-03:00: a start in either 02:30 counts from that instant.
        {utc(2024, 10, 27, 0, 30), utc(2024, 10, 27, 1, 40),
         {{"Datum", "2024-10-27"}, {"Begin", "02:30"}, {"Eind", "02:40"}, {"Minuten", 70}}},
        {utc(2024, 10, 27, 1, 30), utc(2024, 10, 27, 1, 40),
         {{"Datum", "2024-10-27"}, {"Begin", "02:30"}, {"Eind", "02:40"}, {"Minuten", 10}}},
    };
    for (const auto& g : gevallen) {
        ASSERT_TRUE(t.start(g.start).is_object());
        EXPECT_EQ(t.timer(g.stop)["seconden"], g.stop - g.start) << g.entry;
        auto r = t.stop(g.stop);
        ASSERT_TRUE(r.is_object()) << r;
        EXPECT_EQ(t.entry(r), g.entry);
    }
}

TEST(UrenTimer, StartenLezenEnStoppen) {
    Timers t;
    t.project(3);
    t.medewerker(4, "Els", 55);
    t.locatie(10, 1);
    ASSERT_TRUE(t.db.exec("INSERT INTO klanttarieven (KlantID, UurTarief) VALUES (1, 80)"));
    const auto begin = t.nu;
    EXPECT_EQ(t.timer(begin), nullptr);
    EXPECT_EQ(t.stop(begin), Json({{"id", nullptr}}));
    EXPECT_EQ(t.start(begin, {{"klantId", 9}}), "Deze klant bestaat niet (meer).");
    EXPECT_EQ(t.start(begin, {{"omschrijving", std::string(513, 'x')}}), "Tekst te lang (hooguit 512 tekens).");
    EXPECT_EQ(t.timer(begin), nullptr);

    EXPECT_EQ(t.start(begin, {{"klantId", 2}, {"locatieId", 10}, {"omschrijving", " Eerst "}}),
              Json({{"start", "2024-03-05 10:00:00"}, {"klantId", 2}, {"klant", "Beta BV"}, {"locatieId", nullptr},
                    {"projectId", nullptr}, {"project", ""}, {"medewerkerId", nullptr}, {"omschrijving", "Eerst"},
                    {"seconden", 0}}));
    // A second start keeps the start and takes the rest; another owner has a timer of its own.
    EXPECT_EQ(t.start(begin + 300, {{"klantId", 1}, {"locatieId", 10}, {"projectId", 3}, {"medewerkerId", 4},
                                    {"omschrijving", "Schilderen"}}),
              Json({{"start", "2024-03-05 10:00:00"}, {"klantId", 1}, {"klant", "Acme BV"}, {"locatieId", 10},
                    {"projectId", 3}, {"project", "Verbouw 3"}, {"medewerkerId", 4}, {"omschrijving", "Schilderen"},
                    {"seconden", 300}}));
    EXPECT_EQ(t.start(begin + 600, Json::object(), "PC2")["start"], "2024-03-05 10:10:00");
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM urentimers"), "2");

    // A description too long for an entry: refused, and the timer runs on.
    EXPECT_EQ(t.stop(begin + 3600, {{"omschrijving", std::string(513, 'x')}}), "Tekst te lang (hooguit 512 tekens).");
    EXPECT_EQ(t.timer(begin + 3600)["seconden"], 3600);
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM uren"), "0");
    // Without a rate: the customer's own before the employee's.
    auto r = t.stop(begin + 3600);
    ASSERT_TRUE(r.is_object()) << r;
    EXPECT_EQ(t.rij("SELECT KlantID, LocatieID, ProjectID, MedewerkerID, Omschrijving, Tarief, IsDeclarabel, GewijzigdDoor "
                    "FROM uren WHERE ID = " + r["uur"]["id"].dump()),
              Json({{"KlantID", 1}, {"LocatieID", 10}, {"ProjectID", 3}, {"MedewerkerID", 4}, {"Omschrijving", "Schilderen"},
                    {"Tarief", 80.0}, {"IsDeclarabel", 1}, {"GewijzigdDoor", "PC1"}}));
    // The second stop finds nothing.
    EXPECT_EQ(t.stop(begin + 3700), Json({{"id", nullptr}}));

    // The other owner's: a given rate below 0 is 0, the description field replaces the stored one.
    r = t.stop(begin + 1200, {{"tarief", -5}, {"omschrijving", " Anders "}}, "PC2");
    ASSERT_TRUE(r.is_object()) << r;
    EXPECT_EQ(t.rij("SELECT Tarief, Omschrijving, Minuten FROM uren WHERE ID = " + r["uur"]["id"].dump()),
              Json({{"Tarief", 0.0}, {"Omschrijving", "Anders"}, {"Minuten", 10}}));

    // Discarded: no entry.
    ASSERT_TRUE(t.start(begin).is_object());
    EXPECT_EQ(t.stop(begin + 60, {{"opslaan", false}}), Json({{"uur", nullptr}}));
    EXPECT_EQ(t.timer(begin + 60), nullptr);
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM uren"), "2");
    // A customer deleted while the timer runs: the entry is saved without one.
    ASSERT_TRUE(t.start(begin, {{"klantId", 2}}).is_object());
    t.sql("DELETE FROM klanten WHERE KlantID = 2");
    r = t.stop(begin + 60, {{"opslaan", "ja"}});
    ASSERT_TRUE(r.is_object()) << r;
    EXPECT_EQ(t.rij("SELECT KlantID, Tarief FROM uren WHERE ID = " + r["uur"]["id"].dump()),
              Json({{"KlantID", nullptr}, {"Tarief", 65.0}}));
}

}  // namespace
}  // namespace vz
