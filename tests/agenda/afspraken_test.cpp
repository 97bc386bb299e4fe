// Saving, moving and deleting appointments through the dispatcher frame, on a new database:
// the stored rows, the reminder that follows them and the exceptions of a series.
#include <gtest/gtest.h>

#include "agenda_db.h"
#include "schemavrij.h"

namespace vz {
namespace {

// Requests go as JSON through the dispatcher frame and are judged by the rows they leave in
// `calender` and `agendaherinneringen`, read back as one line of text. Times are stored as day
// numbers with the time as a fraction: 46372 is 16 December 2026, so 09:00 that day is 46372.375.
// `opslaan` and `fout` hold the expected outcome of a request, and the other helpers only read or
// build on `opslaan`.
class AgendaAfspraken : public ::testing::Test {
protected:
    test::AgendaDb d;
    // `d` must be declared before `a`, because its connection is moved into the frame here. From
    // then on the database is reached through `a.db()`, no longer through `d.db`.
    test::AgendaArms a{std::move(d.db)};

    // A refused save fails the test but does not stop it; the caller then goes on with id -1.
    std::int64_t opslaan(const Json& args) {
        auto r = a.vraag("afspraak_opslaan", args);
        EXPECT_TRUE(r) << args.dump() << ": " << (r ? "" : r.error());
        return r ? (*r)["id"].get<std::int64_t>() : -1;
    }
    // The counterpart of `opslaan`: success is the failure here, and gives an empty text so that
    // the comparison with the expected message fails too.
    std::string fout(std::string_view naam, const Json& args) {
        auto r = a.vraag(naam, args);
        EXPECT_FALSE(r) << naam << " " << args.dump();
        return r ? "" : r.error();
    }
    // An SQL error comes back as the text of the value, so a mistyped query shows its message in
    // the failed comparison.
    std::string waarde(const std::string& sql) { return test::db_waarde_in(a.db(), sql); }
    // In SQLite `||` with a NULL makes the whole text NULL, hence the IFNULL around ParentID,
    // which is empty for anything but an occurrence of a series.
    std::string rij(std::int64_t id) {
        return waarde("SELECT Start || ' ' || Finish || ' ' || Options || ' ' || EventType || ' ' || IFNULL(ParentID, '-') || ' ' || "
                      "RecurrenceIndex FROM calender WHERE ID = " + std::to_string(id));
    }
    // Six decimals of a day are about a tenth of a second, enough to compare minutes without
    // rounding noise. SQLite's printf turns a NULL `Volgende` into 0.000000, so a test for a
    // dismissed reminder needs its own query.
    std::string herinnering(std::int64_t id) {
        return waarde("SELECT Minuten || ' ' || printf('%.6f', Volgende) || ' ' || IFNULL(AfgehandeldTot, '-') "
                      "FROM agendaherinneringen WHERE ID = " + std::to_string(id));
    }
    // A daily series of 09:00-10:00 from 16 December with `n` changed occurrences, each with a
    // reminder.
    std::int64_t reeks_met_uitzonderingen(int n) {
        const std::int64_t id = opslaan({{"titel", "Dagstart"}, {"start", "2026-12-16T09:00"}, {"eind", "2026-12-16T10:00"},
                                         {"herhaling", {{"soort", "dag"}}}, {"herinnering", 10}});
        // The day is made by pasting `k` behind "2026-12-2", so `n` can be 9 at most: k = 3 gives
        // 23 December.
        for (int k = 1; k <= n; ++k)
            opslaan({{"ouder", id}, {"index", k}, {"titel", "Apart"}, {"start", "2026-12-2" + std::to_string(k) + "T11:00"},
                     {"eind", "2026-12-2" + std::to_string(k) + "T12:00"}, {"herinnering", 5}});
        return id;
    }
    // Rows under the series, a slash, and how many of those have a reminder, such as "3/3". The
    // join runs through `calender`, so a reminder without its appointment row is not counted.
    std::string losse(std::int64_t reeks) {
        return waarde("SELECT COUNT(*) || '/' || (SELECT COUNT(*) FROM agendaherinneringen h JOIN calender c ON c.ID = h.ID "
                      "WHERE c.ParentID = " + std::to_string(reeks) + ") FROM calender WHERE ParentID = " + std::to_string(reeks));
    }
};

TEST_F(AgendaAfspraken, OpslaanEnLezen) {
    // For a whole day the times are dropped and the end day is included: 16 up to and including 18
    // December is stored as 46372 to 46375, midnight of the 19th. The title is trimmed.
    const std::int64_t dag = opslaan({{"titel", "  Beurs  "}, {"heleDag", true}, {"start", "2026-12-16T15:00"}, {"eind", "2026-12-18"}});
    EXPECT_EQ(rij(dag), "46372 46375 3 0 - -1");
    EXPECT_EQ(a.gemeld(dag), "Tester");
    auto gelezen = a.vraag("afspraak", {{"id", dag}});
    ASSERT_TRUE(gelezen) << gelezen.error();
    EXPECT_EQ((*gelezen)["eind"], "2026-12-19T00:00");
    EXPECT_EQ((*gelezen)["titel"], "Beurs");
    EXPECT_EQ((*gelezen)["herhaling"], nullptr);
    EXPECT_EQ((*gelezen)["herinnering"], nullptr);
    // An id that was not touched has no last changer, so the match above comes from the save
    // itself.
    EXPECT_FALSE(a.gemeld(-1));

    // The stored option bits above the three of the editor stay.
    ASSERT_TRUE(a.db().exec("UPDATE calender SET Options = 13 WHERE ID = " + std::to_string(dag)));
    // Label 9999 does not exist; the appointment is saved all the same, with NULL as its label.
    opslaan({{"id", dag}, {"titel", "Beurs"}, {"start", "2026-12-16T09:00"}, {"eind", "2026-12-16T17:00"}, {"label", 9999}});
    EXPECT_EQ(rij(dag), "46372.375 46372.7083333333 10 0 - -1");
    EXPECT_EQ(waarde("SELECT IFNULL(LabelID, 'geen') FROM calender WHERE ID = " + std::to_string(dag)), "geen");

    EXPECT_EQ(fout("afspraak_opslaan", {{"titel", " "}, {"start", "2026-12-16"}, {"eind", "2026-12-16"}}),
              "Geef de afspraak een onderwerp");
    EXPECT_EQ(fout("afspraak_opslaan", {{"titel", "x"}, {"start", "16-12-2026"}, {"eind", "2026-12-16"}}),
              "Vul een geldige begintijd in");
    // One minute too early is already refused.
    EXPECT_EQ(fout("afspraak_opslaan", {{"titel", "x"}, {"start", "2026-12-16T10:00"}, {"eind", "2026-12-16T09:59"}}),
              "Het einde ligt v\u00f3\u00f3r het begin");
    EXPECT_EQ(fout("afspraak_opslaan", {{"id", 999}, {"titel", "x"}, {"start", "2026-12-16"}, {"eind", "2026-12-16"}}),
              "Deze afspraak bestaat niet meer (door een ander weggehaald?)");
    auto weg = a.vraag("afspraak", Json::object());
    ASSERT_FALSE(weg);
    EXPECT_EQ(weg.error(), "id ontbreekt");
}

TEST_F(AgendaAfspraken, Herinneringen) {
    const Json basis{{"titel", "Bel"}, {"start", "2026-12-16T10:00"}, {"eind", "2026-12-16T10:15"}};
    struct {
        Json waarde;
        // Whole numbers are kept within 0 and 525600 minutes, which is 365 days. A fraction or a
        // text falls back to 15, and null means no reminder row at all.
        std::string rij;
    } const gevallen[] = {{30, "30"}, {600000, "525600"}, {-5, "0"}, {2.5, "15"}, {"tien", "15"}, {nullptr, "<geen>"}};
    for (const auto& g : gevallen) {
        // A fresh copy without an id, so each case makes an appointment of its own.
        Json args = basis;
        args["herinnering"] = g.waarde;
        const std::int64_t id = opslaan(args);
        EXPECT_EQ(waarde("SELECT Minuten FROM agendaherinneringen WHERE ID = " + std::to_string(id)), g.rij) << g.waarde;
    }
    // A series: due 15 minutes before its first start, no day handled.
    Json reeks = basis;
    reeks["start"] = "2026-12-16T09:00", reeks["eind"] = "2026-12-16T10:00", reeks["herinnering"] = 15;
    reeks["herhaling"] = {{"soort", "week"}};
    const std::int64_t r = opslaan(reeks);
    // 09:00 is .375 and 15 minutes is .010417 of a day, which gives .364583. The handled day is
    // 46371, the day before the first start, so the first occurrence still counts as open.
    EXPECT_EQ(herinnering(r), "15 46372.364583 46371");
    // Saved unchanged, a dismissed reminder stays dismissed; absent minutes are kept.
    ASSERT_TRUE(a.db().exec("UPDATE agendaherinneringen SET Volgende = NULL, AfgehandeldTot = 46380 WHERE ID = " + std::to_string(r)));
    reeks["id"] = r;
    reeks.erase("herinnering");
    opslaan(reeks);
    EXPECT_EQ(waarde("SELECT Minuten || ' ' || IFNULL(Volgende, '-') || ' ' || AfgehandeldTot FROM agendaherinneringen WHERE ID = " +
                     std::to_string(r)),
              "15 - 46380");
    // One minute later: due again from the new start.
    reeks["start"] = "2026-12-16T09:01";
    // The changed start sets aside the dismissal: the handled day returns to 46371, and 09:01 less
    // 15 minutes is .365278.
    opslaan(reeks);
    EXPECT_EQ(herinnering(r), "15 46372.365278 46371");
}

TEST_F(AgendaAfspraken, UitzonderingenVanEenReeks) {
    const std::int64_t r = reeks_met_uitzonderingen(3);
    EXPECT_EQ(losse(r), "3/3");
    auto gelezen = a.vraag("afspraak", {{"id", r}});
    ASSERT_TRUE(gelezen);
    EXPECT_EQ((*gelezen)["losseKeren"], 3);
    EXPECT_EQ((*gelezen)["herhaling"]["soort"], "dag");

    // Title and end differ, but start and pattern do not: `elke` 1 is the same as leaving it out.
    // The changed occurrences must survive this.
    Json zelfde{{"id", r}, {"titel", "Nieuwe titel"}, {"start", "2026-12-16T09:00"}, {"eind", "2026-12-16T11:00"},
                {"herhaling", {{"soort", "dag"}, {"elke", 1}}}};
    opslaan(zelfde);
    EXPECT_EQ(losse(r), "3/3");
    // "zoals" keeps the stored pattern, whatever it is, and so keeps the occurrences as well.
    zelfde["herhaling"] = {{"soort", "zoals"}};
    opslaan(zelfde);
    EXPECT_EQ(losse(r), "3/3");
    // Every second day gives the occurrence numbers other dates, so the changed occurrences are
    // removed with the old pattern.
    zelfde["herhaling"] = {{"soort", "dag"}, {"elke", 2}};
    opslaan(zelfde);
    EXPECT_EQ(losse(r), "0/0");

    const std::int64_t r2 = reeks_met_uitzonderingen(3);
    // Here the pattern is the same and only the start time moves, from 09:00 to 10:00; that alone
    // is enough to drop them.
    opslaan({{"id", r2}, {"titel", "Dagstart"}, {"start", "2026-12-16T10:00"}, {"eind", "2026-12-16T11:00"},
             {"herhaling", {{"soort", "dag"}}}});
    EXPECT_EQ(losse(r2), "0/0");
    const std::int64_t r3 = reeks_met_uitzonderingen(2);
    opslaan({{"id", r3}, {"titel", "Dagstart"}, {"start", "2026-12-16T09:00"}, {"eind", "2026-12-16T10:00"},
             {"herhaling", {{"soort", "geen"}}}});
    EXPECT_EQ(losse(r3), "0/0");
    // The last seven characters are EventType, ParentID and RecurrenceIndex, which leaves the
    // times and options out of the comparison.
    EXPECT_EQ(rij(r3).substr(rij(r3).size() - 7), " 0 - -1");  // a single appointment now
}

TEST_F(AgendaAfspraken, KeerOpslaanTweeKeer) {
    const std::int64_t r = reeks_met_uitzonderingen(0);
    const Json keer{{"ouder", r}, {"index", 4}, {"titel", "Anders"}, {"start", "2026-12-20T14:00"}, {"eind", "2026-12-20T15:00"}};
    const std::int64_t eerste = opslaan(keer);
    // Series and index together identify the occurrence, so a second save without an id updates
    // the first row instead of adding one.
    EXPECT_EQ(opslaan(keer), eerste);
    EXPECT_EQ(waarde("SELECT COUNT(*) || ' ' || MIN(EventType) FROM calender WHERE ParentID = " + std::to_string(r)), "1 4");
    // A new changed occurrence starts from the series' reminder minutes.
    EXPECT_EQ(herinnering(eerste), "10 46376.576389 -");
    EXPECT_EQ(fout("afspraak_opslaan", {{"ouder", 999}, {"index", 1}, {"titel", "x"}, {"start", "2026-12-20"}, {"eind", "2026-12-20"}}),
              "Deze reeks bestaat niet meer (door een ander weggehaald?)");
}

TEST_F(AgendaAfspraken, Verplaatsen) {
    const std::int64_t los = opslaan({{"titel", "Los"}, {"start", "2026-12-16T10:00"}, {"eind", "2026-12-16T11:00"}, {"herinnering", 15}});
    auto sleep = [&](const Json& args) { return a.vraag("afspraak_verplaatsen", args); };
    ASSERT_TRUE(sleep({{"id", los}, {"start", "2026-12-16T10:00"}, {"eind", "2026-12-16T12:00"}}));  // a resize
    // The start did not move, so neither does the reminder: 10:00 less 15 minutes is .406250.
    EXPECT_EQ(herinnering(los), "15 46372.406250 -");
    auto r = sleep({{"id", los}, {"start", "2026-12-16T11:00"}, {"eind", "2026-12-16T12:00"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (Json{{"id", los}}));
    // Moved one hour on, the due time follows with the same 15 minutes: .458333 less .010417.
    EXPECT_EQ(herinnering(los), "15 46372.447917 -");
    EXPECT_EQ(a.gemeld(los), "Tester");

    const std::int64_t reeks = opslaan({{"titel", "Vrij"}, {"locatie", "Thuis"}, {"heleDag", true}, {"start", "2026-12-16"},
                                        {"eind", "2026-12-16"}, {"label", 4}, {"herhaling", {{"soort", "week"}}}});
    // The id of a series alone does not say which occurrence was dragged, so it is refused; parent
    // and index are needed.
    EXPECT_EQ(fout("afspraak_verplaatsen", {{"id", reeks}, {"start", "2026-12-16T09:00"}, {"eind", "2026-12-16T10:00"}}),
              "Sleep een keer uit de reeks, of wijzig de reeks in het venster");
    auto keer = sleep({{"ouder", reeks}, {"index", 1}, {"start", "2026-12-24T09:00"}, {"eind", "2026-12-24T10:30"}});
    ASSERT_TRUE(keer) << keer.error();
    const std::int64_t k = (*keer)["id"];
    // Dragged to a time of day, the whole-day occurrence becomes a timed one: Options 2 instead of
    // 3. It gets a row of its own, EventType 4, under the series.
    EXPECT_EQ(rij(k), "46380.375 46380.4375 2 4 " + std::to_string(reeks) + " 1");
    // The request carries only times; the title, place and label are taken over from the series.
    EXPECT_EQ(waarde("SELECT Caption || ' ' || Location || ' ' || LabelID FROM calender WHERE ID = " + std::to_string(k)),
              "Vrij Thuis 4");
    // `ouder` makes it a request about an occurrence, so the missing index is reported; with
    // neither given, the id is what is missing.
    EXPECT_EQ(fout("afspraak_verplaatsen", {{"ouder", reeks}, {"start", "2026-12-24T09:00"}, {"eind", "2026-12-24T10:30"}}),
              "index ontbreekt");
    EXPECT_EQ(fout("afspraak_verplaatsen", {{"start", "2026-12-24T09:00"}, {"eind", "2026-12-24T10:30"}}), "id ontbreekt");
    EXPECT_EQ(fout("afspraak_verplaatsen", {{"id", los}, {"eind", "2026-12-24T10:30"}}), "start ontbreekt");
}

TEST_F(AgendaAfspraken, VerwijderenEnWissen) {
    const std::int64_t reeks = reeks_met_uitzonderingen(1);
    // Deleting the same occurrence twice must succeed both times and leave one mark, EventType 3.
    // The answer and the report carry the id of the series, not that of the mark.
    for (int i = 0; i < 2; ++i) {
        auto r = a.vraag("afspraak_verwijderen", {{"ouder", reeks}, {"index", 7}});
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, (Json{{"id", reeks}}));
    }
    EXPECT_EQ(waarde("SELECT COUNT(*) FROM calender WHERE EventType = 3 AND RecurrenceIndex = 7"), "1");
    EXPECT_EQ(a.gemeld(reeks), "Tester");
    // A changed occurrence deleted by its id stays as the mark of a deleted one.
    const std::string apart = waarde("SELECT ID FROM calender WHERE EventType = 4");
    ASSERT_TRUE(a.vraag("afspraak_verwijderen", {{"id", std::stoll(apart)}}));
    // The row itself has to stay, or the series would show its regular occurrence again at that
    // place. Its reminder does go.
    EXPECT_EQ(waarde("SELECT EventType || ' ' || (SELECT COUNT(*) FROM agendaherinneringen WHERE ID = " + apart +
                     ") FROM calender WHERE ID = " + apart),
              "3 0");

    const std::int64_t los = opslaan({{"titel", "Los"}, {"start", "2026-12-16T10:00"}, {"eind", "2026-12-16T11:00"}});
    ASSERT_TRUE(a.db().exec("INSERT INTO calender (Caption, CalenderResourceID, ResourceID) VALUES ('Kamer', 'K2', NULL);"
                            "INSERT INTO calender (Caption, ResourceID) VALUES ('Ander', X'3132')"));
    // The last inserted row is 'Ander', so one less is 'Kamer', the row with another calendar
    // resource.
    const std::int64_t ander = a.db().laatste_id() - 1;
    // Deleting an appointment outside resource 0 answers as if done, but the row is left where it
    // is.
    auto niets = a.vraag("afspraak_verwijderen", {{"id", ander}});
    ASSERT_TRUE(niets);
    EXPECT_EQ(*niets, (Json{{"id", ander}}));
    EXPECT_EQ(waarde("SELECT COUNT(*) FROM calender WHERE ID = " + std::to_string(ander)), "1");

    // Series, its two marks, the single one: four rows of resource 0.
    auto gewist = a.vraag("agenda_wissen", Json::object());
    ASSERT_TRUE(gewist) << gewist.error();
    EXPECT_EQ(*gewist, (Json{{"gewist", 4}}));
    // Rows of other resources stay, and so do the ten labels; the reminders go with the
    // appointments.
    EXPECT_EQ(waarde("SELECT group_concat(Caption, ',') FROM calender"), "Kamer,Ander");
    EXPECT_EQ(waarde("SELECT COUNT(*) FROM agendaherinneringen"), "0");
    EXPECT_EQ(waarde("SELECT COUNT(*) FROM agendalabels"), "10");
    (void)los;
}

TEST_F(AgendaAfspraken, FoutRoltAllesTerug) {
    // The trigger lets the appointment row be written and then fails its reminder, the second
    // write of the same save.
    ASSERT_TRUE(test::schema_sql(a.db(), "CREATE TRIGGER geen_herinnering BEFORE INSERT ON agendaherinneringen "
                                         "BEGIN SELECT RAISE(ABORT, 'vol'); END"));
    auto r = a.vraag("afspraak_opslaan", {{"titel", "Bel"}, {"start", "2026-12-16T10:00"}, {"eind", "2026-12-16T10:15"},
                                          {"herinnering", 5}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Agenda (herinnering): vol");
    // One transaction covers both writes, so the appointment is gone again. Id 1 is what the first
    // row would have had, and no change is reported for it.
    EXPECT_EQ(waarde("SELECT COUNT(*) FROM calender"), "0");
    EXPECT_FALSE(a.gemeld(1));
}

}  // namespace
}  // namespace vz
