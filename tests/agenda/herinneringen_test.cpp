// Due reminders, closing and snoozing them, with a fake clock in UTC.
#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include "agenda_db.h"

namespace vz {
namespace {

// 16 December 2026 00:00 UTC in Unix seconds (day number 46372).
constexpr std::int64_t DAG = (46372 - 25569) * std::int64_t{86400};
// The hour may go past 23 to reach the next day: om(24 + 8, 50) is 17 December 08:50.
constexpr std::int64_t om(int uur, int minuut, int seconde = 0) { return DAG + uur * 3600 + minuut * 60 + seconde; }

// Holds one calendar database and the handlers working on it, with a.nu as their clock. Tests save
// appointments, move the clock and look at which reminders are due; the clock keeps its last value
// until a test sets it again.
class AgendaHerinneringen : public ::testing::Test {
protected:
    // Must be declared before a, whose initialiser takes the connection out of it. Members are
    // destroyed in reverse order, so a goes first.
    test::AgendaDb d;
    test::AgendaArms a{std::move(d.db)};
    // Appointments are given in local time and om counts in UTC, so the expected moments hold only
    // with the zone set to UTC. tzset makes the C library take over the changed variable.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // Returns -1 after a failure, so later comparisons with the id fail instead of matching a real
    // row.
    std::int64_t opslaan(const Json& args) {
        auto r = a.vraag("afspraak_opslaan", args);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return r ? (*r)["id"].get<std::int64_t>() : -1;
    }
    // The due items as "id index start" at the moment given.
    std::vector<std::string> due(std::int64_t moment) {
        a.nu = moment;
        auto r = a.vraag("agenda_herinneringen", Json::object());
        EXPECT_TRUE(r) << (r ? "" : r.error());
        std::vector<std::string> uit;
        if (r)
            for (const Json& i : (*r)["items"])
                uit.push_back(i["id"].dump() + " " + i["index"].dump() + " " + i["start"].get<std::string>());
        return uit;
    }
    // Sets the clock before acting, because snoozing by a positive number of minutes counts from
    // now.
    Json actie(std::int64_t moment, const Json& args) {
        a.nu = moment;
        auto r = a.vraag("agenda_herinnering", args);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return r.value_or(Json());
    }
    // Shows the next reminder as a time without its date, followed by the day up to which the
    // series has been handled; a dash stands for null. Subtracting 25569 turns the stored day
    // number into days since 1970.
    std::string volgende(std::int64_t id) {
        return test::db_waarde_in(a.db(), "SELECT IFNULL(strftime('%H:%M:%S', (Volgende - 25569) * 86400, 'unixepoch'), '-') || ' ' || "
                                          "IFNULL(AfgehandeldTot, '-') FROM agendaherinneringen WHERE ID = " + std::to_string(id));
    }
};

TEST_F(AgendaHerinneringen, LosseAfspraak) {
    const std::int64_t id = opslaan({{"titel", "Bel"}, {"start", "2026-12-16T10:00"}, {"eind", "2026-12-16T10:30"}, {"herinnering", 15}});
    const std::string item = std::to_string(id) + " null 2026-12-16T10:00";
    EXPECT_EQ(due(om(9, 44, 59)), std::vector<std::string>{});
    // 15 minutes before 10:00 is 09:45:00 exactly; one second earlier nothing is due.
    EXPECT_EQ(due(om(9, 45)), std::vector<std::string>{item});
    // The appointment ended at 10:30 and is still listed: only closing or snoozing takes a
    // reminder away.
    EXPECT_EQ(due(om(11, 0)), std::vector<std::string>{item});

    const Json items{{{"id", id}, {"start", "2026-12-16T10:00"}, {"index", nullptr}}};
    EXPECT_EQ(actie(om(9, 46, 20), {{"actie", "uitstellen"}, {"items", items}, {"minuten", 5}}), (Json{{"ids", {id}}}));
    // 09:46:20 plus five minutes, with the seconds dropped.
    EXPECT_EQ(volgende(id), "09:51:00 -");
    EXPECT_EQ(a.gemeld(id), "Tester");
    actie(om(9, 46), {{"actie", "uitstellen"}, {"items", items}, {"minuten", -5}});
    // A negative number counts back from the start of the appointment, not from the clock: 10:00
    // less 5 is 09:55.
    EXPECT_EQ(volgende(id), "09:55:00 -");
    actie(om(9, 50), {{"actie", "uitstellen"}, {"items", items}, {"minuten", -15}});  // 09:45 is past: no change
    EXPECT_EQ(volgende(id), "09:55:00 -");
    actie(om(9, 50), {{"actie", "uitstellen"}, {"items", items}, {"minuten", 7.5}});  // counts as 5
    EXPECT_EQ(volgende(id), "09:55:00 -");
    actie(om(9, 52), {{"actie", "uitstellen"}, {"items", items}, {"minuten", "10"}});
    // The text "10" is not read as a number and falls back to 5 minutes, so 09:52 becomes 09:57.
    EXPECT_EQ(volgende(id), "09:57:00 -");

    actie(om(10, 0), {{"actie", "sluiten"}, {"items", items}});
    // Closing a single appointment clears its next moment and leaves the handled day empty; that
    // day is used for series.
    EXPECT_EQ(volgende(id), "- -");
    EXPECT_EQ(due(om(12, 0)), std::vector<std::string>{});

    a.nu = om(12, 0);
    auto onbekend = a.vraag("agenda_herinnering", {{"actie", "weg"}, {"items", items}});
    ASSERT_FALSE(onbekend);
    EXPECT_EQ(onbekend.error(), "Onbekende actie voor een herinnering");
    // Nothing handled: no ids, and the notice names no record.
    EXPECT_EQ(actie(om(12, 0), {{"actie", "sluiten"}, {"items", {{{"id", 999}}, {{"id", "x"}}}}}), (Json{{"ids", Json::array()}}));
    EXPECT_EQ(a.gemeld(0), "Tester");

    ASSERT_TRUE(a.vraag("agenda_instellingen_opslaan", {{"herinneringen", false}}));
    a.nu = om(9, 50);
    EXPECT_EQ(*a.vraag("agenda_herinneringen", Json::object()), (Json{{"aan", false}, {"items", Json::array()}}));
}

TEST_F(AgendaHerinneringen, DagelijkseReeks) {
    // Every day at 09:00 with 10 minutes from yesterday, never closed.
    const std::int64_t id = opslaan({{"titel", "Dagstart"}, {"start", "2026-12-15T09:00"}, {"eind", "2026-12-15T09:15"},
                                     {"herinnering", 10}, {"herhaling", {{"soort", "dag"}}}});
    // Number 1, because the series starts on 15 December with number 0.
    const std::string vandaag = std::to_string(id) + " 1 2026-12-16T09:00";
    EXPECT_EQ(due(om(8, 45)), std::vector<std::string>{});  // today's goes first, and is not due yet
    EXPECT_EQ(due(om(8, 50)), std::vector<std::string>{vandaag});

    const Json items{{{"id", id}, {"start", "2026-12-16T09:00"}, {"index", 1}}};
    actie(om(8, 52), {{"actie", "uitstellen"}, {"items", items}, {"minuten", 10}});
    // Snoozing today's occurrence also settles the earlier ones: 46371 is yesterday. Today's own
    // day may not be recorded yet, or it would not come back at 09:02.
    EXPECT_EQ(volgende(id), "09:02:00 46371");
    EXPECT_EQ(due(om(9, 1)), std::vector<std::string>{});
    EXPECT_EQ(due(om(9, 2)), std::vector<std::string>{vandaag});

    actie(om(9, 5), {{"actie", "sluiten"}, {"items", items}});
    // Closing moves the handled day on to today, 46372. The old 09:02 stays in the row but no
    // longer makes anything due.
    EXPECT_EQ(volgende(id), "09:02:00 46372");
    EXPECT_EQ(due(om(23, 59)), std::vector<std::string>{});
    // A close from a panel that still showed yesterday's occurrence does not bring today's back.
    actie(om(9, 6), {{"actie", "sluiten"}, {"items", {{{"id", id}, {"start", "2026-12-15T09:00"}}}}});
    EXPECT_EQ(volgende(id), "09:02:00 46372");
    EXPECT_EQ(due(om(23, 59)), std::vector<std::string>{});
    // Tomorrow's occurrence reminds tomorrow.
    EXPECT_EQ(due(om(24 + 8, 50)), std::vector<std::string>{std::to_string(id) + " 2 2026-12-17T09:00"});

    // A changed occurrence reminds through its own row; its number is never chosen from the series.
    const std::int64_t los = opslaan({{"ouder", id}, {"index", 2}, {"titel", "Later"}, {"start", "2026-12-17T11:00"},
                                      {"eind", "2026-12-17T11:30"}});
    EXPECT_EQ(due(om(24 + 10, 55)), std::vector<std::string>{std::to_string(los) + " 2 2026-12-17T11:00"});
}

TEST_F(AgendaHerinneringen, VolgordeOpStart) {
    // Both reminders fall at 09:00 (11:00 less 120 minutes, 10:00 less 60). The later appointment
    // is saved first, so neither the id nor the reminder moment can produce the expected order.
    const std::int64_t laat = opslaan({{"titel", "Laat"}, {"start", "2026-12-16T11:00"}, {"eind", "2026-12-16T11:30"}, {"herinnering", 120}});
    const std::int64_t vroeg = opslaan({{"titel", "Vroeg"}, {"start", "2026-12-16T10:00"}, {"eind", "2026-12-16T10:30"}, {"herinnering", 60}});
    EXPECT_EQ(due(om(9, 30)), (std::vector<std::string>{std::to_string(vroeg) + " null 2026-12-16T10:00",
                                                        std::to_string(laat) + " null 2026-12-16T11:00"}));
}

}  // namespace
}  // namespace vz
