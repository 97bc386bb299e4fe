// The 40-byte pattern record: its layout, the editor's argument read into it and given back,
// and the comparison by meaning.
#include <gtest/gtest.h>

#include "agenda/dagnummer.h"
#include "agenda/herhaling.h"
#include "db/db.h"
#include "kern/taal.h"

namespace vz {
namespace {

// Checks the recurrence record at each of its borders: the 40 bytes, the database row, the JSON
// from and to the editor, and the comparison of two records. Reading the editor's argument has
// three outcomes, namely an error text, success without a recurrence, and success with a record,
// and the two helpers below each insist on one of them. The reading tests use the start below
// unless they pass another, because day, weekday and month are taken from it. The tests share no
// state; those that need a database open their own in memory.
const double START = 46372.375;  // Wednesday 16 December 2026, 09:00

// Looks through two layers: the reading must succeed and must also yield a record. On failure it
// reports and returns a default record, so the caller's next comparisons still run without
// dereferencing nothing. The argument o is the stored recurrence that the new one may borrow from.
RecurrenceInfo lees_goed(const Json& h, double start = START, const std::optional<OpgeslagenHerhaling>& o = {}) {
    auto r = herhaling_lezen(h, start, o);
    EXPECT_TRUE(r) << h.dump() << ": " << (r ? "" : r.error());
    EXPECT_TRUE(r && *r) << h.dump();
    return r && *r ? **r : RecurrenceInfo{};
}

// Returns an empty text when the reading unexpectedly succeeds, so the caller's comparison with a
// message fails as well.
std::string lees_fout(const Json& h, double start = START) {
    auto r = herhaling_lezen(h, start, std::nullopt);
    EXPECT_FALSE(r) << h.dump();
    return r ? "" : r.error();
}

TEST(AgendaHerhaling, BytesHeenEnTerug) {
    std::array<std::uint8_t, 40> b{};
    // Multiplying by the odd number 37 gives 40 different bytes modulo 256 (11, 48, 85, ... 174),
    // so a byte that is dropped or normalised on the way shows in the comparison.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 37 + 11);
    auto r = herhaling_decoderen(b);
    ASSERT_TRUE(r);
    EXPECT_EQ(herhaling_naar_blob(*r), b);  // odd Reserve1, Reserve2 and StartDag come back as read

    RecurrenceInfo x;
    x.Aantal = 0, x.DagNummer = 31, x.DagSoort = 9, x.Einddag = 46387.5, x.WeekdagBits = 0x85, x.Interval = -3,
    x.Patroon = 2, x.JaarInterval = 7, x.Reserve2 = 0xfe, x.StartDag = -46372;
    x.Reserve1 = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto bytes = herhaling_naar_blob(x);
    // A round trip alone would not notice two fields that are swapped in both directions, so these
    // lines pin the offsets. The layout is packed: the eight bytes of Einddag sit at 9 to 16 and
    // Interval starts at 18, neither of them aligned. A plain copy of an ordinarily aligned struct
    // would put them elsewhere.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[4], 31);
    EXPECT_EQ(bytes[8], 9);
    EXPECT_EQ(bytes[17], 0x85);
    EXPECT_EQ(bytes[18], 0xfd);  // -3, little-endian
    EXPECT_EQ(bytes[22], 2);
    EXPECT_EQ(bytes[23], 1);
    EXPECT_EQ(bytes[31], 7);
    EXPECT_EQ(bytes[35], 0xfe);
    EXPECT_EQ(herhaling_decoderen(bytes), x);

    // One byte short and one byte long are both refused; the length must be exactly 40.
    std::vector<std::uint8_t> kort(39), lang(41);
    EXPECT_FALSE(herhaling_decoderen(kort));
    EXPECT_FALSE(herhaling_decoderen(lang));
}

TEST(AgendaHerhaling, UitDeRijAlleenVoorEenReeks) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    const auto blob = herhaling_naar_blob(RecurrenceInfo{});
    ASSERT_TRUE(db->exec("CREATE TABLE c (ID INTEGER PRIMARY KEY, EventType INTEGER, RecurrenceInfo BLOB)"));
    auto in = db->prepare("INSERT INTO c VALUES (?1, ?2, ?3)");
    ASSERT_TRUE(in);
    const std::vector<std::uint8_t> b39(39), b41(41);
    in->binden(1, 1, Blob{blob}).uitvoeren().value();
    // opnieuw comes before each new set of bindings, because SQLite does not accept bindings on a
    // statement that has been stepped and not reset.
    in->opnieuw().binden(2, 0, Blob{blob}).uitvoeren().value();
    in->opnieuw().binden(3, 1, Blob{b39}).uitvoeren().value();
    in->opnieuw().binden(4, 1, Blob{b41}).uitvoeren().value();
    in->opnieuw().binden(5, 1, nullptr).uitvoeren().value();
    in->opnieuw().binden(6, nullptr, Blob{blob}).uitvoeren().value();
    // IFNULL turns the missing type of row 6 into 0, so it is treated like row 2: a valid blob
    // that does not count.
    auto s = db->prepare("SELECT IFNULL(EventType, 0), RecurrenceInfo FROM c WHERE ID = ?1");
    ASSERT_TRUE(s);
    for (int id = 1; id <= 6; ++id) {
        s->opnieuw().bind(1, id);
        ASSERT_TRUE(s->stap().value());
        // Only row 1 has both type 1 and a blob of 40 bytes. A wrong length or a null gives no
        // recurrence here, not an error.
        EXPECT_EQ(herhaling_uit_blob(*s).has_value(), id == 1) << id;
    }
}

TEST(AgendaHerhaling, LezenVanDeEditor) {
    RecurrenceInfo r = lees_goed({{"soort", "dag"}, {"elke", 3}});
    EXPECT_EQ(r.Patroon, 0);
    EXPECT_EQ(r.DagSoort, 1);
    EXPECT_EQ(r.Interval, 3);
    // Day number, weekday bit and month are filled from the start even where the pattern does not
    // use them: the 16th, and Wednesday as bit 3, so 8.
    EXPECT_EQ(r.DagNummer, 16);
    EXPECT_EQ(r.WeekdagBits, 8);
    EXPECT_EQ(r.JaarInterval, 1);
    EXPECT_EQ(r.Aantal, -1);
    EXPECT_EQ(r.Einddag, -1.0);
    EXPECT_EQ(r.StartDag, 46372);
    EXPECT_EQ(r.Reserve2, 1);
    EXPECT_EQ(r.Reserve1, (std::array<std::uint8_t, 8>{}));

    // Every working day has no interval, so the 5 is dropped and 1 is stored.
    EXPECT_EQ(lees_goed({{"soort", "werkdag"}, {"elke", 5}}).Interval, 1);
    // Only whole numbers from 0 to 6 count as weekdays. Here 1 and 3 remain, giving 2 + 8 = 10; 9,
    // -2, the fraction type 2.0 and the text "4" are passed over without an error.
    EXPECT_EQ(lees_goed({{"soort", "week"}, {"weekdagen", {1, 3, 9, -2, 2.0, "4"}}}).WeekdagBits, 0b1010);
    // With no usable list the weekday of the start is taken, so a weekly record does not end up
    // without days.
    EXPECT_EQ(lees_goed({{"soort", "week"}, {"weekdagen", Json::array()}}).WeekdagBits, 8);
    EXPECT_EQ(lees_goed({{"soort", "week"}, {"weekdagen", "ma"}}).WeekdagBits, 8);
    const double vijf_maart = ole_dagnummer(2026, 3, 5);
    RecurrenceInfo jaar = lees_goed({{"soort", "jaar"}, {"elke", 2}}, vijf_maart);
    EXPECT_EQ(jaar.Patroon, 3);
    // In a yearly record Interval holds the month, here March, and the editor's "elke" goes to
    // JaarInterval instead.
    EXPECT_EQ(jaar.Interval, 3);
    EXPECT_EQ(jaar.JaarInterval, 2);
    EXPECT_EQ(jaar.DagNummer, 5);

    // Interval and count, clamped; anything but a whole number in range gives the default.
    struct {
        // The same value is tried as interval and as count, which have different bounds and
        // defaults: 1 to 99 with default 1, and 1 to 999 with default 10. So 250 becomes 99 as an
        // interval but stays 250 as a count. The last value does not fit a signed 64-bit number
        // and gets the default, not the upper bound.
        Json waarde;
        std::int32_t elke, aantal;
    } const grenzen[] = {{0, 1, 1},       {250, 99, 250},  {5000, 99, 999}, {1.5, 1, 10},
                         {"7", 1, 10},    {-4, 1, 1},      {nullptr, 1, 10}, {Json(18446744073709551615u), 1, 10}};
    for (const auto& g : grenzen) {
        EXPECT_EQ(lees_goed({{"soort", "dag"}, {"elke", g.waarde}}).Interval, g.elke) << g.waarde;
        EXPECT_EQ(lees_goed({{"soort", "dag"}, {"einde", "aantal"}, {"aantal", g.waarde}}).Aantal, g.aantal) << g.waarde;
    }
    EXPECT_EQ(lees_goed({{"soort", "dag"}, {"einde", "aantal"}}).Aantal, 10);
    // "einde" decides: a count sent along with "geen" is ignored.
    EXPECT_EQ(lees_goed({{"soort", "dag"}, {"einde", "geen"}, {"aantal", 4}}).Aantal, -1);

    // Ends on a date: the start's own day is accepted, the day before is not.
    RecurrenceInfo tot = lees_goed({{"soort", "dag"}, {"einde", "datum"}, {"tot", "2026-12-16T23:00"}});
    EXPECT_EQ(tot.Aantal, 0);
    // The time of the end date is cut off. Since 46372.0 lies before the start at 46372.375, the
    // check has to compare whole days, or a series ending on its first day would be refused.
    EXPECT_EQ(tot.Einddag, 46372.0);
    EXPECT_EQ(lees_fout({{"soort", "dag"}, {"einde", "datum"}, {"tot", "2026-12-15"}}),
              "De herhaling eindigt v\u00f3\u00f3r de eerste keer");
    EXPECT_EQ(lees_fout({{"soort", "dag"}, {"einde", "datum"}}), "Vul de einddatum van de herhaling in");
    EXPECT_EQ(lees_fout({{"soort", "dag"}, {"einde", "datum"}, {"tot", "31-12-2026"}}),
              "Vul de einddatum van de herhaling in");
    // An unknown kind is reported before a bad end, in the request's language.
    EXPECT_EQ(lees_fout({{"soort", "Week"}, {"einde", "datum"}}), "Onbekende herhaling: Week");
    EXPECT_EQ(met_taal(EN, [] { return lees_fout({{"soort", "jaarlijks"}}); }), "Unknown recurrence: jaarlijks");
    EXPECT_EQ(met_taal(DE, [] { return lees_fout({{"soort", "dag"}, {"einde", "datum"}, {"tot", "2026-01-01"}}); }),
              "Die Wiederholung endet vor dem ersten Termin");

    // No recurrence.
    for (const Json& h : {Json(nullptr), Json::object(), Json{{"soort", nullptr}}, Json{{"soort", "geen"}},
                          Json{{"soort", "zoals"}}, Json{{"soort", 3}}}) {
        // These all succeed with an empty result. "zoals" belongs here only because no stored
        // recurrence is passed.
        auto g = herhaling_lezen(h, START, std::nullopt);
        ASSERT_TRUE(g) << h.dump();
        EXPECT_FALSE(*g) << h.dump();
    }
}

TEST(AgendaHerhaling, ZoalsEnDeBewaarregel) {
    RecurrenceInfo maand;
    // Day 31 with a start on 30 April: the start alone cannot give back this day, which is why the
    // stored one must survive an edit.
    maand.Patroon = 2, maand.DagSoort = 0, maand.DagNummer = 31, maand.Interval = 1;
    // A record built from the editor's fields has zeros here, so the nines show that "zoals"
    // returns the stored one.
    maand.Reserve1 = {9, 9, 9, 9, 9, 9, 9, 9};
    const double dertig = ole_dagnummer(2026, 4, 30) + 0.5;
    const OpgeslagenHerhaling oud{maand, dertig};
    // "zoals" gives the stored record byte for byte.
    auto zoals = herhaling_lezen({{"soort", "zoals"}, {"elke", 4}}, dertig, oud);
    ASSERT_TRUE(zoals && *zoals);
    EXPECT_EQ(**zoals, maand);
    // Same start day: day 31 is kept; a moved start takes its own day.
    EXPECT_EQ(lees_goed({{"soort", "maand"}}, dertig - 0.25, oud).DagNummer, 31);
    EXPECT_EQ(lees_goed({{"soort", "maand"}}, dertig + 1, oud).DagNummer, 1);
    // Not for another pattern or a stored day kind.
    EXPECT_EQ(lees_goed({{"soort", "jaar"}}, dertig, oud).DagNummer, 30);
    RecurrenceInfo rang = maand;
    rang.DagSoort = 9;
    // With DagSoort 9 the stored DagNummer is not a day of the month, so it may not be carried
    // over as one.
    EXPECT_EQ(lees_goed({{"soort", "maand"}}, dertig, OpgeslagenHerhaling{rang, dertig}).DagNummer, 30);
    // Yearly keeps the stored month too.
    RecurrenceInfo jaar = maand;
    // 29 February, stored with a start on 30 April. Without the rule the result would be month 4
    // and day 30.
    jaar.Patroon = 3, jaar.Interval = 2, jaar.DagNummer = 29;
    RecurrenceInfo nieuw = lees_goed({{"soort", "jaar"}}, dertig, OpgeslagenHerhaling{jaar, dertig});
    EXPECT_EQ(nieuw.Interval, 2);
    EXPECT_EQ(nieuw.DagNummer, 29);
}

TEST(AgendaHerhaling, GelijkNaarBetekenis) {
    // Changes a default record, so each case spells out only what matters. The cases below rely on
    // the defaults Interval 1 and JaarInterval 1.
    auto met = [](auto f) {
        RecurrenceInfo r;
        f(r);
        return r;
    };
    const RecurrenceInfo week = met([](RecurrenceInfo& r) { r.Patroon = 1, r.WeekdagBits = 0b0100010, r.Interval = 2; });
    const RecurrenceInfo datum = met([](RecurrenceInfo& r) { r.Aantal = 0, r.Einddag = 46387.0; });
    const RecurrenceInfo werkdag = met([](RecurrenceInfo& r) { r.DagSoort = 2, r.Interval = 1; });
    struct Geval {
        const char* wat;
        RecurrenceInfo a, b;
        bool gelijk;
    };
    // A field counts only where the pattern or the kind of end uses it. Interval 0 and 1 are the
    // same step in a daily record, but in a yearly one Interval is the month and the two differ.
    // For a pattern outside the known ones nothing can be called unused, so even bit 7 counts
    // there.
    const Geval gevallen[] = {
        {"bit 7", week, met([&](RecurrenceInfo& r) { r = week, r.WeekdagBits |= 0x80; }), true},
        {"StartDag en reserves", week, met([&](RecurrenceInfo& r) { r = week, r.StartDag = 5, r.Reserve2 = 0, r.Reserve1[3] = 1; }), true},
        {"Aantal -1 en -5", week, met([&](RecurrenceInfo& r) { r = week, r.Aantal = -5; }), true},
        {"Einddag in de dag", datum, met([&](RecurrenceInfo& r) { r = datum, r.Einddag = 46387.5; }), true},
        {"Einddag een dag later", datum, met([&](RecurrenceInfo& r) { r = datum, r.Einddag = 46388.0; }), false},
        {"Einddag zonder datum-einde", week, met([&](RecurrenceInfo& r) { r = week, r.Einddag = 12; }), true},
        {"werkdag, Interval 1 en 4", werkdag, met([&](RecurrenceInfo& r) { r = werkdag, r.Interval = 4; }), true},
        {"elke dag, Interval 1 en 4", met([](RecurrenceInfo& r) { r.DagSoort = 1; }),
         met([](RecurrenceInfo& r) { r.DagSoort = 1, r.Interval = 4; }), false},
        {"Interval 0 en 1", met([](RecurrenceInfo& r) { r.DagSoort = 1, r.Interval = 0; }),
         met([](RecurrenceInfo& r) { r.DagSoort = 1; }), true},
        {"week, andere dagen", week, met([&](RecurrenceInfo& r) { r = week, r.WeekdagBits = 2; }), false},
        {"week, DagNummer telt niet", week, met([&](RecurrenceInfo& r) { r = week, r.DagNummer = 9; }), true},
        {"maand, DagNummer telt", met([](RecurrenceInfo& r) { r.Patroon = 2; }),
         met([](RecurrenceInfo& r) { r.Patroon = 2, r.DagNummer = 2; }), false},
        {"jaar, maand 0 en 1", met([](RecurrenceInfo& r) { r.Patroon = 3, r.Interval = 0; }),
         met([](RecurrenceInfo& r) { r.Patroon = 3; }), false},
        {"jaar, JaarInterval 0 en 1", met([](RecurrenceInfo& r) { r.Patroon = 3, r.JaarInterval = 0; }),
         met([](RecurrenceInfo& r) { r.Patroon = 3; }), true},
        {"patroon 7, alles telt", met([](RecurrenceInfo& r) { r.Patroon = 7, r.WeekdagBits = 0x80; }),
         met([](RecurrenceInfo& r) { r.Patroon = 7; }), false},
        {"ander patroon", met([](RecurrenceInfo& r) { r.Patroon = 2; }), met([](RecurrenceInfo& r) { r.Patroon = 3; }), false},
    };
    // Each pair is compared in both orders, because the answer must not depend on which record
    // comes first.
    for (const auto& g : gevallen) {
        EXPECT_EQ(herhaling_gelijk(g.a, g.b), g.gelijk) << g.wat;
        EXPECT_EQ(herhaling_gelijk(g.b, g.a), g.gelijk) << g.wat;
    }
    EXPECT_TRUE(herhaling_gelijk(std::nullopt, std::nullopt));
    EXPECT_FALSE(herhaling_gelijk(week, std::nullopt));
    EXPECT_FALSE(herhaling_gelijk(std::nullopt, week));
}

TEST(AgendaHerhaling, JsonVoorDeEditor) {
    auto met = [](auto f) {
        RecurrenceInfo r;
        f(r);
        return herhaling_json(r);
    };
    const Json jaar = met([](RecurrenceInfo& r) { r.Patroon = 3, r.Interval = 5, r.JaarInterval = 2; });
    // "elke" comes from JaarInterval; the 5 in Interval is the month May and must not appear as
    // the step.
    EXPECT_EQ(jaar["elke"], 2);
    EXPECT_EQ(jaar["soort"], "jaar");
    EXPECT_EQ(jaar["eenvoudig"], true);
    const Json werkdag = met([](RecurrenceInfo& r) { r.DagSoort = 2, r.Interval = 1; });
    EXPECT_EQ(werkdag["soort"], "werkdag");
    EXPECT_EQ(werkdag["eenvoudig"], true);
    // "eenvoudig" is false for what the editor's fields cannot give back unchanged. A working-day
    // record with Interval 3 would return from the editor with 1.
    EXPECT_EQ(met([](RecurrenceInfo& r) { r.DagSoort = 2, r.Interval = 3; })["eenvoudig"], false);
    EXPECT_EQ(met([](RecurrenceInfo& r) { r.Patroon = 2, r.DagSoort = 5; })["eenvoudig"], false);
    EXPECT_EQ(met([](RecurrenceInfo& r) { r.Patroon = 4; })["eenvoudig"], false);
    const Json zeven = met([](RecurrenceInfo& r) { r.Patroon = 1, r.Aantal = 7, r.WeekdagBits = 0x8b; });
    EXPECT_EQ(zeven["einde"], "aantal");
    EXPECT_EQ(zeven["aantal"], 7);
    EXPECT_EQ(zeven["tot"], nullptr);
    // 0x8b has bits 0, 1, 3 and 7; bit 7 is no weekday and is left out.
    EXPECT_EQ(zeven["weekdagen"], Json({0, 1, 3}));
    const Json datum = met([](RecurrenceInfo& r) { r.Aantal = 0, r.Einddag = 46387.99999999999; });
    EXPECT_EQ(datum["einde"], "datum");
    EXPECT_EQ(datum["aantal"], 0);
    // The value lies about a microsecond before midnight. Plain truncation would give 31 December;
    // the conversion has to absorb such rounding noise.
    EXPECT_EQ(datum["tot"], "2027-01-01");
    EXPECT_EQ(met([](RecurrenceInfo& r) { r.Aantal = -3; })["einde"], "geen");
    EXPECT_EQ(met([](RecurrenceInfo& r) { r.DagSoort = 1; })["omschrijving"], "Elke dag");
    EXPECT_EQ(met([](RecurrenceInfo&) {})["omschrijving"], "Elke werkdag");  // DagSoort 0 in a daily record
}

TEST(AgendaHerhaling, LosseKerenLezen) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec("CREATE TABLE c (ParentID INTEGER, EventType INTEGER, RecurrenceIndex);"
                         "INSERT INTO c VALUES (1, 3, 4), (1, 4, 2), (1, 4, NULL), (1, 0, 9), (2, 3, 7);"));
    const char* sql = "SELECT RecurrenceIndex FROM c WHERE ParentID = ?1 AND EventType IN (3, 4)";
    auto a = losse_keren_lezen(db->prepare(sql).value(), 1);
    ASSERT_TRUE(a);
    // The row without a number is skipped, and the type 0 row is kept out by the query. The set is
    // ordered, so 4 being inserted before 2 makes no difference.
    EXPECT_EQ(*a, (std::set<std::int64_t>{2, 4}));
    ASSERT_TRUE(db->exec("INSERT INTO c VALUES (2, 4, 'x')"));
    auto b = losse_keren_lezen(db->prepare(sql).value(), 2);
    // One number stored as text fails the whole reading, although 7 of the same series is valid. A
    // shorter set would pass for complete.
    ASSERT_FALSE(b);
    EXPECT_NE(b.error().find("Text"), std::string::npos) << b.error();
}

}  // namespace
}  // namespace vz
