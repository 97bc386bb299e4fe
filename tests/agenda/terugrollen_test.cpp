// Changes of several rows through the dispatcher frame: when their last write fails, every
// earlier one goes back with it and no change is announced; and asking only reads.
#include <functional>

#include <gtest/gtest.h>

#include "agenda_db.h"
#include "schemavrij.h"

namespace vz {
namespace {

// The calendar's own tables as one text, to compare before and after.
constexpr const char* STAND =
    "SELECT IFNULL((SELECT group_concat(ID || ':' || IFNULL(EventType, '-') || ':' || IFNULL(LabelID, '-') || ':' || "
    "IFNULL(ParentID, '-') || ':' || Start || ':' || Caption, ';') FROM (SELECT * FROM calender ORDER BY ID)), '') || '|' || "
    "IFNULL((SELECT group_concat(ID || ':' || Minuten || ':' || IFNULL(Volgende, '-') || ':' || IFNULL(AfgehandeldTot, '-'), "
    "';') FROM (SELECT * FROM agendaherinneringen ORDER BY ID)), '') || '|' || "
    "IFNULL((SELECT group_concat(ID || ':' || Volgorde || ':' || Naam, ';') FROM (SELECT * FROM agendalabels ORDER BY ID)), '')";

// Changes are asked for through AgendaArms while a trigger refuses their last write, and the
// calendar's tables and the announcement counter must then be as they were. Agenda holds one fresh
// database with shortcuts for filling it, and a Geval describes one change through its opbouw,
// which the first test runs on two databases. stand and seq are read before and after a request
// and compared. d is declared before a because a takes the database over from it; from then on it
// is reached through a.db().
struct Agenda {
    test::AgendaDb d;
    test::AgendaArms a{std::move(d.db)};
    // Gives the id of the saved row, or -1 after a reported failure, since a gtest ASSERT cannot
    // leave a function that returns a value.
    std::int64_t opslaan(const Json& args) {
        auto r = a.vraag("afspraak_opslaan", args);
        EXPECT_TRUE(r) << args.dump() << ": " << (r ? "" : r.error());
        return r ? (*r)["id"].get<std::int64_t>() : -1;
    }
    // A daily series from 16 December with two changed occurrences, each with a reminder.
    std::int64_t reeks() {
        const std::int64_t id = opslaan({{"titel", "Dagstart"}, {"start", "2026-12-16T09:00"}, {"eind", "2026-12-16T10:00"},
                                         {"herhaling", {{"soort", "dag"}}}, {"herinnering", 10}});
        // k is also the last digit of the date, so index 1 lands on 21 December and index 2 on 22
        // December.
        for (int k = 1; k <= 2; ++k)
            opslaan({{"ouder", id}, {"index", k}, {"titel", "Apart"}, {"start", "2026-12-2" + std::to_string(k) + "T11:00"},
                     {"eind", "2026-12-2" + std::to_string(k) + "T12:00"}, {"herinnering", 5}});
        return id;
    }
    // dag needs two digits, as it goes into the date without padding: 9 would give 2026-12-9.
    std::int64_t los(const std::string& titel, int dag, std::optional<int> label = std::nullopt) {
        Json args{{"titel", titel}, {"start", "2026-12-" + std::to_string(dag) + "T10:00"},
                  {"eind", "2026-12-" + std::to_string(dag) + "T11:00"}, {"herinnering", 15}};
        if (label) args["label"] = *label;
        return opslaan(args);
    }
    std::string stand() { return test::db_waarde_in(a.db(), STAND); }
    std::uint64_t seq() { return sessie_register(*a.staat).seq(); }
};

struct Geval {
    const char* wat;
    // Sets up the rows; gives the opdracht's name, its arguments and the trigger that fails
    // the change's last write.
    std::function<std::tuple<std::string, Json, std::string>(Agenda&)> opbouw;
};

TEST(AgendaTerugrollen, MisluktDeLaatsteStapDanBlijftAllesZoals) {
    const std::vector<Geval> gevallen = {
        {"labels in another order: the second label's place",
         [](Agenda&) {
             // Label 3 comes first and label 1 second. The trigger refuses label 1 only a place
             // below 1000000; a larger value passes without setting it off.
             return std::tuple{std::string("agenda_labels_volgorde"), Json{{"ids", {3, 1}}},
                               std::string("CREATE TRIGGER weiger BEFORE UPDATE OF Volgorde ON agendalabels WHEN NEW.ID = 1 "
                                           "AND NEW.Volgorde < 1000000 BEGIN SELECT RAISE(ABORT, 'vol'); END")};
         }},
        {"a label in use removed: the label itself",
         [](Agenda& g) {
             // An appointment carries label 2, so a failed removal has to leave that reference in
             // place as well as the label.
             g.los("Met label", 16, 2);
             return std::tuple{std::string("agenda_label_verwijderen"), Json{{"id", 2}},
                               std::string("CREATE TRIGGER weiger BEFORE DELETE ON agendalabels BEGIN SELECT RAISE(ABORT, "
                                           "'vol'); END")};
         }},
        {"a series with its exceptions removed: the series row",
         [](Agenda& g) {
             const std::int64_t r = g.reeks();
             // The condition on OLD.ID lets the two exceptions be deleted first. A trigger on
             // every row would stop the change at its first write, with nothing to roll back.
             return std::tuple{std::string("afspraak_verwijderen"), Json{{"id", r}},
                               "CREATE TRIGGER weiger BEFORE DELETE ON calender WHEN OLD.ID = " + std::to_string(r) +
                                   " BEGIN SELECT RAISE(ABORT, 'vol'); END"};
         }},
        {"a series repeated otherwise, dropping its exceptions: the series row",
         [](Agenda& g) {
             const std::int64_t r = g.reeks();
             // With elke 2 the daily series becomes one of every other day, so its exceptions go
             // before the series row is updated.
             return std::tuple{std::string("afspraak_opslaan"),
                               Json{{"id", r}, {"titel", "Dagstart"}, {"start", "2026-12-16T09:00"},
                                    {"eind", "2026-12-16T10:00"}, {"herhaling", {{"soort", "dag"}, {"elke", 2}}}},
                               "CREATE TRIGGER weiger BEFORE UPDATE ON calender WHEN OLD.ID = " + std::to_string(r) +
                                   " BEGIN SELECT RAISE(ABORT, 'vol'); END"};
         }},
        {"the calendar cleared: the last appointment",
         [](Agenda& g) {
             g.los("Een", 16);
             g.los("Twee", 17);
             // By the time this row is refused, the first two are already deleted and have to come
             // back.
             const std::int64_t laatste = g.los("Drie", 18);
             return std::tuple{std::string("agenda_wissen"), Json::object(),
                               "CREATE TRIGGER weiger BEFORE DELETE ON calender WHEN OLD.ID = " + std::to_string(laatste) +
                                   " BEGIN SELECT RAISE(ABORT, 'vol'); END"};
         }},
        {"two reminders closed: the second",
         [](Agenda& g) {
             const std::int64_t een = g.los("Een", 16), twee = g.los("Twee", 16);
             // Both reminders are closed in one request, so the refusal of the second must reopen
             // the first.
             return std::tuple{std::string("agenda_herinnering"),
                               Json{{"actie", "sluiten"},
                                    {"items", {{{"id", een}, {"start", "2026-12-16T10:00"}, {"index", nullptr}},
                                               {{"id", twee}, {"start", "2026-12-16T10:00"}, {"index", nullptr}}}}},
                               "CREATE TRIGGER weiger BEFORE UPDATE ON agendaherinneringen WHEN OLD.ID = " +
                                   std::to_string(twee) + " BEGIN SELECT RAISE(ABORT, 'vol'); END"};
         }},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.wat);
        Agenda agenda;
        auto [naam, args, trigger] = g.opbouw(agenda);
        // Without the trigger the change goes through (so the trigger is what stops it).
        {
            Agenda proef;
            // opbouw runs again for this second database, so the ids in a2 belong to it; the
            // trigger in t2 is not placed.
            auto [n2, a2, t2] = g.opbouw(proef);
            const std::string voor = proef.stand();
            auto r = proef.a.vraag(n2, a2);
            ASSERT_TRUE(r) << r.error();
            EXPECT_NE(proef.stand(), voor) << "the change writes nothing";
        }
        // The trigger goes in after opbouw has saved its rows, so it can only meet the change
        // itself.
        ASSERT_TRUE(test::schema_sql(agenda.a.db(), trigger));
        const std::string voor = agenda.stand();
        // Taken after the rows are set up, so that only the refused change could still move the
        // counter.
        const std::uint64_t gezien = agenda.seq();
        auto r = agenda.a.vraag(naam, args);
        ASSERT_FALSE(r) << r->dump();
        EXPECT_NE(r.error().find("vol"), std::string::npos) << r.error();
        // RAISE(ABORT) undoes just the statement that hit the trigger and leaves the transaction
        // open with the earlier writes in it. Finding the old state again therefore depends on a
        // rollback around the whole change.
        EXPECT_EQ(agenda.stand(), voor);
        EXPECT_EQ(agenda.seq(), gezien) << "a change that did not happen is announced";
        // A transaction left open would make the next BEGIN on this connection fail, as SQLite
        // does not nest them.
        EXPECT_FALSE(agenda.a.db().in_transactie());
    }
}

// The opdrachten that only read announce no change, whatever they find.
TEST(AgendaTerugrollen, LezenMeldtNiets) {
    Agenda g;
    const std::int64_t r = g.reeks();
    const std::int64_t l = g.los("Bel", 16);
    // Day 46372 is 16 December 2026 and day 25569 is 1 January 1970 in the same count, so this is
    // 11:00 in seconds since 1970. The reminder of the series falls at 08:50 and that of Bel at
    // 09:45.
    g.a.nu = (46372 - 25569) * std::int64_t{86400} + 11 * 3600;  // past the reminders of 16 December
    const std::uint64_t gezien = g.seq();
    const std::vector<std::pair<std::string, Json>> vragen = {
        {"agenda", {{"van", "2026-12-14"}, {"tot", "2026-12-27"}}},
        {"afspraak", {{"id", r}}},
        {"afspraak", {{"id", l}}},
        {"afspraak", {{"id", 999}}},
        {"agenda_herinneringen", Json::object()},
        {"agenda_instellingen", Json::object()},
    };
    for (const auto& [naam, args] : vragen) {
        auto a = g.a.vraag(naam, args);
        // A request for an appointment may fail, as for id 999, which was not saved here; the
        // counter must stand still then too.
        EXPECT_TRUE(a || naam == "afspraak") << naam << ": " << a.error();
        EXPECT_EQ(g.seq(), gezien) << naam << " " << args.dump();
    }
    // The loop has already asked this once, so finding the reminders again also shows that reading
    // did not close them.
    auto h = g.a.vraag("agenda_herinneringen", Json::object());
    ASSERT_TRUE(h);
    EXPECT_FALSE((*h)["items"].empty()) << "the reminders were due, so there was something to find";
}

}  // namespace
}  // namespace vz
