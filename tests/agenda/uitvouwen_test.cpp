// The occurrences of a series in a window: the rules with their odd cases, numbered from the
// series' first occurrence, and the window skip against the plain walk.

#include <gtest/gtest.h>

#include "agenda/dagnummer.h"
#include "agenda/herhaling_uitvouwen.h"
#include "toeval.h"

namespace vz {
namespace {

// Thin alias for `ole_dagnummer`, kept short because the tables below hold many dates. The result
// is a whole day number, so adding a fraction to it gives a time on that day.
std::int64_t d(std::int64_t j, std::int64_t m, std::int64_t dag) { return ole_dagnummer(j, m, dag); }
// Handy anchors for checking the tables by hand: 1 February 2026 is a Sunday and 2 February a
// Monday, so 7 and 8 February are a weekend and 1 March is a Sunday again.
std::int64_t d26(std::int64_t m, std::int64_t dag) { return d(2026, m, dag); }

// The default `aantal` of -1 gives a series without an end; the window then decides how many
// occurrences come back. For a daily pattern `soort` picks the kind of day: 1 is each day, 2
// working days, 3 weekend days.
RecurrenceInfo dagelijks(std::uint8_t soort, std::int32_t elke = 1, std::int32_t aantal = -1) {
    RecurrenceInfo r;
    r.Patroon = 0, r.DagSoort = soort, r.Interval = elke, r.Aantal = aantal;
    return r;
}
// `bits` holds one bit per weekday, counted from Sunday as the lowest. `elke` counts weeks that
// start on Monday, which matters as soon as it is above 1 and Sunday is among the days.
RecurrenceInfo wekelijks(std::uint8_t bits, std::int32_t elke, std::int32_t aantal) {
    RecurrenceInfo r;
    r.Patroon = 1, r.WeekdagBits = bits, r.Interval = elke, r.Aantal = aantal;
    return r;
}
// `soort` 0 takes `nummer` as a day of the month and cuts it to the month's length. The other
// kinds count days of that kind, where 5 stands for the last one: kind 2 with number 5 is the last
// working day.
RecurrenceInfo maandelijks(std::uint8_t soort, std::int32_t nummer, std::int32_t elke, std::int32_t aantal) {
    RecurrenceInfo r;
    r.Patroon = 2, r.DagSoort = soort, r.DagNummer = nummer, r.Interval = elke, r.Aantal = aantal;
    return r;
}
// For a yearly pattern `Interval` carries the month and `JaarInterval` the step in years, so the
// fields do not mean what they do in the builders above. Mind the argument order too: the month
// comes before the step.
RecurrenceInfo jaarlijks(std::uint8_t soort, std::int32_t nummer, std::int32_t maand, std::int32_t elke,
                         std::int32_t aantal) {
    RecurrenceInfo r;
    r.Patroon = 3, r.DagSoort = soort, r.DagNummer = nummer, r.Interval = maand, r.JaarInterval = elke, r.Aantal = aantal;
    return r;
}
// `Aantal` must be 0 for `Einddag` to count, so a count set by the builder is overwritten here.
// The end day itself still belongs to the series.
RecurrenceInfo met_einde(RecurrenceInfo r, double einddag) {
    r.Aantal = 0, r.Einddag = einddag;
    return r;
}

// Masks for `WeekdagBits`. Tuesday has no name here and is written as 4 in the table.
constexpr std::uint8_t ZO = 1, MA = 2, WO = 8, VR = 32;

// One row of the table. `van` and `tot` are day numbers and both belong to the window. An empty
// `keren` states that nothing may come back.
struct Geval {
    const char* wat;
    RecurrenceInfo r;
    std::int64_t start;  // the series' first day; it runs 09:00 to 10:30
    std::int64_t van, tot;
    std::vector<std::pair<std::int64_t, std::int64_t>> keren;  // number, day
};

// Numbers the days upwards from `eerste_nummer`. A window that starts late passes a first number
// above 0: with 9 and 10 to 12 February the pairs are 9, 10 and 11 with those days, since 1
// February was number 0.
std::vector<std::pair<std::int64_t, std::int64_t>> reeks(std::int64_t eerste_nummer, std::vector<std::int64_t> dagen) {
    std::vector<std::pair<std::int64_t, std::int64_t>> uit;
    for (auto dag : dagen) uit.emplace_back(eerste_nummer++, dag);
    return uit;
}

TEST(AgendaUitvouwen, RegelsEnRanden) {
    // A window from January 2026 to the end of 2032 is wide enough that the rule or its count ends
    // the rows using it, not the window.
    const std::int64_t JAN = d26(1, 1), EIND = d(2032, 12, 31);
    // Rows worth tracing: with Monday, Wednesday and Sunday every other week from Wednesday 4
    // February, Sunday the 8th closes the first week, the week of the 9th is skipped and the 16th
    // is next. Monthly day 15 from 20 January keeps 15 January as number 0, before the start, and
    // it uses up one of the count. A yearly 10 January from that same start begins in 2027
    // instead. The last row starts on day 1, so day 200000 is number 199999, the 200,000th and
    // last occurrence.
    const Geval gevallen[] = {
        {"elke dag, 5 keer", dagelijks(1, 1, 5), d26(2, 2), JAN, EIND, reeks(0, {d26(2, 2), d26(2, 3), d26(2, 4), d26(2, 5), d26(2, 6)})},
        {"elke 3 dagen", dagelijks(1, 3, 5), d26(2, 2), JAN, EIND, reeks(0, {d26(2, 2), d26(2, 5), d26(2, 8), d26(2, 11), d26(2, 14)})},
        {"werkdagen vanaf zaterdag", dagelijks(2, 1, 3), d26(2, 7), JAN, EIND, reeks(0, {d26(2, 9), d26(2, 10), d26(2, 11)})},
        {"weekenddagen vanaf maandag", dagelijks(3, 1, 3), d26(2, 2), JAN, EIND, reeks(0, {d26(2, 7), d26(2, 8), d26(2, 14)})},
        {"soort 0 vanaf zaterdag", dagelijks(0, 4, 3), d26(2, 7), JAN, EIND, reeks(0, {d26(2, 7), d26(2, 9), d26(2, 10)})},
        {"tot en met de einddag", met_einde(dagelijks(1), d26(2, 5)), d26(2, 1), JAN, EIND,
         reeks(0, {d26(2, 1), d26(2, 2), d26(2, 3), d26(2, 4), d26(2, 5)})},
        {"venster 10-12 februari", dagelijks(1), d26(2, 1), d26(2, 10), d26(2, 12), reeks(9, {d26(2, 10), d26(2, 11), d26(2, 12)})},
        {"ma en vr", wekelijks(MA | VR, 1, 6), d26(2, 4), JAN, EIND,
         reeks(0, {d26(2, 6), d26(2, 9), d26(2, 13), d26(2, 16), d26(2, 20), d26(2, 23)})},
        {"ma, wo, zo om de week", wekelijks(MA | WO | ZO, 2, 8), d26(2, 4), JAN, EIND,
         reeks(0, {d26(2, 4), d26(2, 8), d26(2, 16), d26(2, 18), d26(2, 22), d26(3, 2), d26(3, 4), d26(3, 8)})},
        {"weken tellen vanaf de eerste keer", wekelijks(MA, 2, 3), d26(2, 22), JAN, EIND,
         reeks(0, {d26(2, 23), d26(3, 9), d26(3, 23)})},
        // RFC 5545: every other week on Tuesday and Sunday, the week starting on Monday.
        {"di en zo om de week", wekelijks(4 | ZO, 2, 4), d(1997, 8, 5), d(1997, 1, 1), EIND,
         reeks(0, {d(1997, 8, 5), d(1997, 8, 10), d(1997, 8, 19), d(1997, 8, 24)})},
        {"geen weekdagen", wekelijks(0x80, 1, -1), d26(2, 4), JAN, EIND, {}},
        {"dag 31", maandelijks(0, 31, 1, 6), d26(1, 20), JAN, EIND,
         reeks(0, {d26(1, 31), d26(2, 28), d26(3, 31), d26(4, 30), d26(5, 31), d26(6, 30)})},
        {"dag 31 in een schrikkeljaar", maandelijks(0, 31, 1, 2), d(2028, 1, 20), JAN, EIND, reeks(0, {d(2028, 1, 31), d(2028, 2, 29)})},
        {"dag 15 vóór de start is keer 0", maandelijks(0, 15, 2, 4), d26(1, 20), JAN, EIND,
         reeks(0, {d26(1, 15), d26(3, 15), d26(5, 15), d26(7, 15)})},
        {"dag 15, venster na de start", maandelijks(0, 15, 2, 4), d26(1, 20), d26(1, 20), EIND,
         reeks(1, {d26(3, 15), d26(5, 15), d26(7, 15)})},
        {"laatste werkdag per kwartaal", maandelijks(2, 5, 3, 4), d26(1, 20), JAN, EIND,
         reeks(0, {d26(1, 30), d26(4, 30), d26(7, 31), d26(10, 30)})},
        {"eerste maandag", maandelijks(5, 1, 1, 4), d26(1, 20), JAN, EIND, reeks(0, {d26(1, 5), d26(2, 2), d26(3, 2), d26(4, 6)})},
        {"29 februari", jaarlijks(0, 29, 2, 1, 4), d26(1, 20), JAN, EIND,
         reeks(0, {d26(2, 28), d(2027, 2, 28), d(2028, 2, 29), d(2029, 2, 28)})},
        {"10 januari om de 2 jaar, een jaar op", jaarlijks(0, 10, 1, 2, 3), d26(1, 20), JAN, EIND,
         reeks(0, {d(2027, 1, 10), d(2029, 1, 10), d(2031, 1, 10)})},
        {"laatste maandag van mei", jaarlijks(5, 5, 5, 1, 3), d26(1, 20), JAN, EIND,
         reeks(0, {d26(5, 25), d(2027, 5, 31), d(2028, 5, 29)})},
        {"maand 13", jaarlijks(0, 1, 13, 1, -1), d26(1, 20), JAN, EIND, {}},
        {"maand 0", jaarlijks(0, 1, 0, 1, -1), d26(1, 20), JAN, EIND, {}},
        {"soort 11", maandelijks(11, 1, 1, -1), d26(1, 20), JAN, EIND, {}},
        {"patroon 4", [] { RecurrenceInfo r = dagelijks(1); r.Patroon = 4; return r; }(), d26(1, 20), JAN, EIND, {}},
        {"1 keer in het venster", dagelijks(1, 1, 1), d26(3, 1), d26(2, 1), d26(3, 1), reeks(0, {d26(3, 1)})},
        {"1 keer voor het venster", dagelijks(1, 1, 1), d26(3, 1), d26(3, 2), d26(3, 9), {}},
        {"negatief aantal", dagelijks(7, 1, -7), d26(3, 6), d26(3, 6), d26(3, 10), reeks(0, {d26(3, 6), d26(3, 9), d26(3, 10)})},
        {"venster voor de eerste keer", dagelijks(1), d26(3, 1), d26(2, 1), d26(2, 28), {}},
        {"einde vóór de start", met_einde(dagelijks(1), d26(2, 27)), d26(3, 1), JAN, EIND, {}},
        {"grens van 200.000", dagelijks(1), 1, 199990, 200010, reeks(199989, {199990, 199991, 199992, 199993, 199994, 199995,
                                                                              199996, 199997, 199998, 199999, 200000})},
    };
    for (const Geval& g : gevallen) {
        // 0.375 of a day is 09:00 and 0.0625 is an hour and a half. Both are exact binary
        // fractions, so adding them to a day number brings no rounding into the comparisons.
        const double start = static_cast<double>(g.start) + 0.375, eind = start + 0.0625;
        const auto keren = herhaling_uitvouwen(g.r, start, eind, g.van, g.tot);
        std::vector<std::pair<std::int64_t, std::int64_t>> gekregen;
        // The day is compared through the table, the time of day and the length separately here,
        // so a failure tells whether the rule or the clock time went wrong.
        for (const Keer& k : keren) {
            gekregen.emplace_back(k.index, dag_van(k.start));
            EXPECT_DOUBLE_EQ(k.start - static_cast<double>(dag_van(k.start)), 0.375) << g.wat;
            EXPECT_DOUBLE_EQ(k.eind - k.start, 0.0625) << g.wat;
        }
        // Comparing the whole list also catches surplus occurrences, a wrong order and wrong
        // numbers, and it makes the rows with an empty expectation meaningful.
        EXPECT_EQ(gekregen, g.keren) << g.wat;
        // The step by step walk has to agree on these rows as well, so the table pins down both
        // implementations and not merely their equality.
        EXPECT_EQ(herhaling_uitvouwen_stapsgewijs(g.r, start, eind, g.van, g.tot), keren) << g.wat;
    }
}

// An occurrence belongs to the window when its span touches it, even if its start lies before the
// first day.
TEST(AgendaUitvouwen, WatHetVensterRaakt) {
    // An all-day occurrence of the day before the window ends at 0:00 of its first day.
    const RecurrenceInfo r = dagelijks(1);
    const double start = d26(3, 1);
    auto keren = herhaling_uitvouwen(r, start, start + 1, d26(3, 5), d26(3, 5));
    // An assertion rather than an expectation, as the lines below index the list. The two are
    // number 3 on 4 March, touching at midnight, and number 4 on 5 March itself.
    ASSERT_EQ(keren.size(), 2u);
    EXPECT_EQ(keren[0].index, 3);
    EXPECT_EQ(keren[0].start, static_cast<double>(d26(3, 4)));
    // A three-day occurrence reaches two days into the window.
    keren = herhaling_uitvouwen(wekelijks(MA, 1, -1), d26(3, 2) + 0.5, d26(3, 4) + 0.75, d26(3, 11), d26(3, 11));
    ASSERT_EQ(keren.size(), 1u);
    // Number 0 runs from Monday 2 March 12:00 to Wednesday 4 March 18:00. A week later number 1
    // runs from the 9th to the 11th, and the window is just the 11th.
    EXPECT_EQ(keren[0].index, 1);
    EXPECT_EQ(keren[0].start, d26(3, 9) + 0.5);
    EXPECT_EQ(keren[0].eind, d26(3, 11) + 0.75);
    // A start beyond what a day number can hold exactly has no occurrences.
    EXPECT_TRUE(herhaling_uitvouwen(r, 1e300, 1e300, 0, std::numeric_limits<std::int64_t>::max()).empty());
    // The same on the negative side, with an ordinary end and the widest lower bound. Converting
    // such a double to a 64-bit integer is undefined in C++, so the range has to be tested before
    // a day number is made from it.
    EXPECT_TRUE(herhaling_uitvouwen(r, -1e300, 0, std::numeric_limits<std::int64_t>::min(), 0).empty());
}

TEST(AgendaUitvouwen, DagVanDeMaand) {
    // February 2026 is a convenient month: it starts on a Sunday and has 28 days, so each weekday
    // occurs exactly four times, with 20 working days and 8 weekend days.
    auto dag = [](std::uint8_t soort, std::int32_t nummer, std::int64_t maand = 2) {
        RecurrenceInfo r;
        r.DagSoort = soort, r.DagNummer = nummer;
        return nde_dag_van_maand(r, 2026, maand);
    };
    // Number 5 falls back to the last day of its kind, while higher numbers run on into March:
    // working day 23 is three past the 20 of February, so 4 March, and day 40 is 12 March. Number
    // 0 counts as 1 for working days, but for kind 0 it is the day before the first. Kinds 4 to 10
    // are Sunday to Saturday; from 11 on there is no day.
    struct {
        std::uint8_t soort;
        std::int32_t nummer;
        std::optional<std::int64_t> dag;
    } const gevallen[] = {
        {0, 31, d26(2, 28)}, {0, 0, d26(1, 31)},  {1, 5, d26(2, 28)},  {1, 40, d26(3, 12)}, {2, 1, d26(2, 2)},
        {2, 5, d26(2, 27)},  {2, 0, d26(2, 2)},   {2, 23, d26(3, 4)},  {3, 1, d26(2, 1)},   {3, 5, d26(2, 28)},
        {3, 2, d26(2, 7)},   {3, 9, d26(3, 1)},   {4, 1, d26(2, 1)},   {5, 5, d26(2, 23)},  {10, 4, d26(2, 28)},
        {9, 5, d26(2, 27)},  {4, 5, d26(2, 22)},  {11, 1, std::nullopt}, {255, 1, std::nullopt},
    };
    // `soort` goes through `int` in the message because a `uint8_t` would be printed as a
    // character.
    for (const auto& g : gevallen)
        EXPECT_EQ(dag(g.soort, g.nummer), g.dag) << int(g.soort) << " " << g.nummer;
    // Months outside 1 to 12 give no day; they do not roll over into the year before or after.
    EXPECT_EQ(dag(0, 1, 13), std::nullopt);
    EXPECT_EQ(dag(0, 1, 0), std::nullopt);
    // A fifth Sunday where March 2026 has one.
    EXPECT_EQ(dag(4, 5, 3), d26(3, 29));
}

// Random patterns, odd values included, and windows near and far: the skip to the window gives
// the same occurrences, numbers and times as walking every candidate.
TEST(AgendaUitvouwen, SprongGelijkAanDeWandeling) {
    // Each run draws a new seed. To repeat a failing run, put the seed from its message in here;
    // the draws must then stay in the same order, as one added or removed shifts every later case.
    test::Toeval toeval;
    const unsigned zaad = toeval.zaad;
    auto geheel = [&](std::int64_t van, std::int64_t tot) { return toeval.geheel(van, tot); };
    auto soms = [&](std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) { return toeval.soms(a, b, c, d); };
    for (int i = 0; i < 4000; ++i) {
        RecurrenceInfo r;
        // Drawn first because the range of `Interval` below depends on it. The odd range reaches
        // 6, past the four known patterns.
        r.Patroon = static_cast<std::uint8_t>(soms(0, 3, 0, 6));
        r.DagSoort = static_cast<std::uint8_t>(soms(0, 10, 0, 255));
        r.DagNummer = static_cast<std::int32_t>(soms(1, 5, -40, 400));
        r.WeekdagBits = static_cast<std::uint8_t>(geheel(0, 255));
        // For a yearly pattern this is the month, so the ordinary range is 1 to 12 and the odd one
        // adds values just outside it. For the others it is a step, with zero, negative and very
        // large ones mixed in.
        r.Interval = static_cast<std::int32_t>(r.Patroon == 3 ? soms(1, 12, -2, 14) : soms(1, 4, -3, 2000));
        r.JaarInterval = static_cast<std::int32_t>(soms(1, 3, -2, 400));
        // The ways a series can end: no end, a count, another negative count, and the end day. The
        // odd counts go up to 300000, beyond the limit of 200,000.
        switch (geheel(0, 3)) {
            case 0: r.Aantal = -1; break;
            case 1: r.Aantal = static_cast<std::int32_t>(soms(1, 60, 1, 300000)); break;
            case 2: r.Aantal = static_cast<std::int32_t>(geheel(-9, -2)); break;
            default: r.Aantal = 0; break;
        }
        const double start = static_cast<double>(geheel(d(1990, 1, 1), d(2040, 1, 1))) + geheel(0, 1439) / 1440.0;
        // Mostly up to three days long. The odd range runs from an end one day before the start to
        // forty days after it, so inverted and long overlapping spans are compared too.
        const double eind = start + soms(0, 1440 * 3, -1440, 1440 * 40) / 1440.0;
        r.Einddag = start + static_cast<double>(soms(-3, 3000, -400, 20000)) + geheel(0, 3) / 4.0;
        // The offset is taken from the series' own day, so windows fall before, near and far past
        // the start. 250000 days lies beyond the 200,000 limit for a daily series.
        const std::int64_t van = dag_van(start) + soms(-40, 6000, -2000, 250000);
        // A negative length puts `tot` before `van`, which tests a window without days.
        const std::int64_t tot = van + soms(0, 45, -3, 800);
        const auto snel = herhaling_uitvouwen(r, start, eind, van, tot);
        const auto traag = herhaling_uitvouwen_stapsgewijs(r, start, eind, van, tot);
        // An assertion, so the first difference stops the loop instead of filling the log with
        // thousands of similar ones.
        ASSERT_EQ(snel, traag) << "seed " << zaad << " case " << i << ": Patroon " << int(r.Patroon) << " DagSoort "
                               << int(r.DagSoort) << " DagNummer " << r.DagNummer << " Interval " << r.Interval
                               << " JaarInterval " << r.JaarInterval << " Aantal " << r.Aantal << " start " << start
                               << " van " << van << " tot " << tot;
    }
}

}  // namespace
}  // namespace vz
