// Period arithmetic, due periods and labels of a schedule, as tables of cases.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "kern/taal.h"
#include "termijnen/planning.h"

namespace vz {
namespace {

// A bad date in a table is reported as a failure of the test that uses it, after which a default
// Datum lets the remaining cases run.
Datum d(std::string_view t) {
    auto r = iso_datum_lezen(t);
    EXPECT_TRUE(r) << t;
    return r.value_or(Datum{});
}

// An absent date becomes "-", so the tables can hold expected dates and expected absences in one
// text column.
std::string tekst_van(const std::optional<Datum>& x) { return x ? iso_datum(*x) : "-"; }

Planning plan(std::string eenheid, std::int64_t elke, std::string_view anker) {
    Planning p;
    p.eenheid = std::move(eenheid);
    p.elke = elke;
    p.anker = d(anker);
    return p;
}

// Month and day need two digits and nothing may come before the year, but a time after the date is
// dropped. The day must exist in that year: 29 February is read for 2028 and refused for 2027.
// Year 0000 counts as a date.
TEST(PlanningDatum, IsoDatumLezen) {
    struct {
        const char* in;
        const char* uit;  // "-": no date
    } gevallen[] = {
        {"2027-02-01", "2027-02-01"}, {"2027-02-01T10:00", "2027-02-01"}, {"2028-02-29", "2028-02-29"},
        {"2027-02-29", "-"},          {"2027-02-30", "-"},                {"2027-1-01", "-"},
        {"31-12-2027", "-"},          {"2027-13-01", "-"},                {"", "-"},
        {"2027-02-0", "-"},           {" 2027-02-01", "-"},               {"0000-01-01", "0000-01-01"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(tekst_van(iso_datum_lezen(g.in)), g.uit) << g.in;
}

// A period ends the day before the next one begins, and that explains the odd rows. From 31
// January period 1 begins on 28 February, so period 0 ends on the 27th. Period -1 has no begin,
// yet it has an end, the day before the anchor. The year from 9999-01-01 has a begin but no end,
// as that would need the year 10000.
TEST(PlanningPerioden, BeginEnEinde) {
    // Twice this value does not fit in 64 bits and would wrap to -2, a small and plausible number
    // of months, so the product itself has to be checked before use.
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    // The large rows are chosen so that cutting the product to 32 bits would give a believable
    // date. 2 × 2^31 would become 0, the anchor itself, and 99 × 43383509 = 4294967391 would
    // become 95, a begin in 2122. The right answer for these is no date.
    struct {
        const char* eenheid;
        std::int64_t elke;
        const char* anker;
        std::int64_t n;
        const char* begin;  // "-": none
        const char* einde;
    } gevallen[] = {
        // monthly from the 31st: every period counted from the anchor, never from the last one
        {"maand", 1, "2027-01-31", 0, "2027-01-31", "2027-02-27"},
        {"maand", 1, "2027-01-31", 1, "2027-02-28", "2027-03-30"},
        {"maand", 1, "2027-01-31", 2, "2027-03-31", "2027-04-29"},
        {"maand", 1, "2027-01-31", 3, "2027-04-30", "2027-05-30"},
        // yearly from a leap day
        {"jaar", 1, "2028-02-29", 0, "2028-02-29", "2029-02-27"},
        {"jaar", 1, "2028-02-29", 1, "2029-02-28", "2030-02-27"},
        {"jaar", 1, "2028-02-29", 4, "2032-02-29", "2033-02-27"},
        // every three months from 31 December
        {"maand", 3, "2026-12-31", 0, "2026-12-31", "2027-03-30"},
        {"maand", 3, "2026-12-31", 1, "2027-03-31", "2027-06-29"},
        {"maand", 3, "2026-12-31", 2, "2027-06-30", "2027-09-29"},
        {"maand", 3, "2026-12-31", 3, "2027-09-30", "2027-12-30"},
        // every two weeks, daily
        {"week", 2, "2027-03-01", 0, "2027-03-01", "2027-03-14"},
        {"week", 2, "2027-03-01", 1, "2027-03-15", "2027-03-28"},
        {"dag", 1, "2027-03-01", 5, "2027-03-06", "2027-03-06"},
        {"dag", 7, "2027-12-30", 1, "2028-01-06", "2028-01-12"},
        // n × Elke of 2^32 or more, an overflowing product, a result past the calendar
        {"dag", 1, "2027-01-01", std::int64_t{1} << 32, "-", "-"},
        {"maand", 2, "2027-01-01", std::int64_t{1} << 31, "-", "-"},
        {"jaar", 99, "2027-01-01", 43383509, "-", "-"},
        {"maand", 2, "2027-01-01", MAX, "-", "-"},
        {"maand", 1, "2027-01-01", MAX, "-", "-"},
        {"dag", 1, "2027-01-01", -1, "-", "2026-12-31"},
        {"maand", 1, "9999-12-01", 1, "-", "-"},
        {"maand", 1, "9999-11-30", 0, "9999-11-30", "9999-12-29"},
        {"jaar", 1, "9999-01-01", 0, "9999-01-01", "-"},
        {"eeuw", 1, "2027-01-01", 0, "-", "-"},
    };
    // Begin and end are checked apart, because either can exist without the other.
    for (const auto& g : gevallen) {
        auto p = plan(g.eenheid, g.elke, g.anker);
        EXPECT_EQ(tekst_van(periode_begin(p, g.n)), g.begin) << g.eenheid << " " << g.elke << " " << g.anker << " " << g.n;
        EXPECT_EQ(tekst_van(periode_einde(p, g.n)), g.einde) << g.eenheid << " " << g.elke << " " << g.anker << " " << g.n;
    }
}

// Vooraf counts back from a different day in each mode. In advance that is the begin: 1 February
// less 5 days is 27 January. In arrears it is the day after the end: the period ends on 28
// February, and 1 March less 5 days is 24 February.
TEST(PlanningPerioden, Beurt) {
    auto p = plan("maand", 1, "2027-02-01");
    p.vooraf = 5;
    EXPECT_EQ(tekst_van(periode_beurt(p, 0)), "2027-01-27");  // in advance: before it starts
    p.achteraf = true;
    EXPECT_EQ(tekst_van(periode_beurt(p, 0)), "2027-02-24");  // in arrears: before the day after its end
    p.vooraf = -3;                                            // a negative Vooraf counts as 0
    EXPECT_EQ(tekst_van(periode_beurt(p, 0)), "2027-03-01");
}

TEST(PlanningPerioden, AanDeBeurt) {
    const Datum vandaag = d("2027-06-15");
    // Daily periods make the expected counts easy to derive. With the anchor k days ago, period k
    // starts today, so periods 0 to k are due, k + 1 in all. For 70 days that is 71, which the
    // limit of 60 per call cuts down.
    auto dagelijks = [&](std::int64_t dagen_geleden) {
        auto p = plan("dag", 1, "2027-06-15");
        p.anker = *iso_datum_lezen(iso_datum(Datum{std::chrono::sys_days(vandaag) - std::chrono::days(dagen_geleden)}));
        return p;
    };
    struct Geval {
        const char* naam;
        Planning p;
        std::size_t aantal;
        bool afgelopen;
    };
    std::vector<Geval> gevallen;
    gevallen.push_back({"70 days behind gives 60", dagelijks(70), 60, false});
    {
        auto p = dagelijks(41);  // periods 2 .. 41 due: 40
        p.stap = 2;
        p.gemaakt = 2;
        gevallen.push_back({"40 due without a maximum", p, 40, false});
        // The maximum covers the whole life of the schedule, not one call: 12 less the 2 already
        // made leaves 10 of the 40 due.
        p.max_aantal = 12;
        gevallen.push_back({"MaxAantal 12 with 2 made gives 10", p, 10, false});
    }
    {
        auto p = dagelijks(41);
        p.max_aantal = 12;
        // Periods made earlier count towards the maximum too: 3 + 9 = 12 leaves nothing, and that
        // ends the schedule. Stap plays no part in this sum, as the next case shows by raising it
        // alone.
        p.eerder_gemaakt = 3;
        p.gemaakt = 9;
        p.stap = 9;
        gevallen.push_back({"MaxAantal 12, EerderGemaakt 3, 9 made: ended", p, 0, true});
        p.stap = 12;  // three skipped periods on top change nothing
        gevallen.push_back({"and three skipped on top", p, 0, true});
    }
    {
        auto p = dagelijks(10);
        p.stap = 10;  // the next period starts today
        // EindDatum is compared with the start of a period and is inclusive, so a period that
        // starts on that very day is still dealt although it ends later or on the same day.
        p.eind_datum = vandaag;
        gevallen.push_back({"EindDatum on the next start: still due", p, 1, false});
        p.eind_datum = Datum{std::chrono::sys_days(vandaag) - std::chrono::days(1)};
        gevallen.push_back({"EindDatum a day earlier: ended", p, 0, true});
        p.eind_datum.reset();
        // An empty list does not by itself mean the schedule has ended: a paused one gives no
        // periods while planning_afgelopen stays false.
        p.gepauzeerd = true;
        gevallen.push_back({"paused: none, not ended", p, 0, false});
    }
    {
        auto p = dagelijks(0);
        // Starts from today up to and including today + 30 make 31. Vooraf 365 puts all their due
        // days in the past, so the end date alone stops the run, well below 60.
        p.eind_datum = Datum{std::chrono::sys_days(vandaag) + std::chrono::days(30)};
        p.vooraf = 365;  // due long before, but no period after EindDatum
        gevallen.push_back({"EindDatum stops the run", p, 31, false});
    }
    {
        // Period 3 ends on 30 May and is due on the 31st, before 15 June. Period 4 falls due only
        // on 30 June, so periods 0 to 3 remain.
        auto p = plan("maand", 1, "2027-01-31");
        p.achteraf = true;  // period 4 runs 31 May .. 29 June: not due yet
        gevallen.push_back({"in arrears only ended periods", p, 4, false});
    }
    for (const auto& g : gevallen) {
        auto lijst = perioden_aan_de_beurt(g.p, vandaag);
        EXPECT_EQ(lijst.size(), g.aantal) << g.naam;
        // The result must be one unbroken run of period numbers that begins at Stap, not just a
        // list of the right length.
        for (std::size_t i = 0; i < lijst.size(); ++i) EXPECT_EQ(lijst[i], g.p.stap + std::int64_t(i)) << g.naam;
        EXPECT_EQ(planning_afgelopen(g.p), g.afgelopen) << g.naam;
    }
}

// The due periods tried one by one from Stap, as the rule reads: each period must start, not
// after EindDatum, and fall due by today; the first that does not ends the run.
std::vector<std::int64_t> plain_aan_de_beurt(const Planning& p, const Datum& vandaag) {
    std::vector<std::int64_t> uit;
    if (p.gepauzeerd) return uit;
    // An empty value means that no maximum applies. Zero or less means the maximum is used up, and
    // it can be below zero when more was made than the maximum allows.
    auto nog = planning_nog(p);
    if (nog && *nog <= 0) return uit;
    auto eerste = periode_begin(p, p.stap);
    if (!eerste || (p.eind_datum && *p.eind_datum < *eerste)) return uit;
    // What is left of the maximum can only lower the limit of 60. With 97 left it stays 60, with 2
    // left it becomes 2.
    std::size_t grens = 60;
    if (nog && *nog < 60) grens = static_cast<std::size_t>(*nog);
    for (std::int64_t n = p.stap; uit.size() < grens; ++n) {
        auto begin = periode_begin(p, n);
        if (!begin || (p.eind_datum && *begin > *p.eind_datum)) break;
        auto beurt = periode_beurt(p, n);
        // Stopping here, instead of moving on to later periods, keeps the result a single run from
        // Stap.
        if (!beurt || *beurt > vandaag) break;
        uit.push_back(n);
        // Without this stop the loop would add 1 to the largest 64-bit number, which is undefined
        // behaviour in C++. The check comes after the push, so that last number can still be in
        // the result.
        if (n == std::numeric_limits<std::int64_t>::max()) break;
    }
    return uit;
}

// The count is found by halving; over schedules at every edge (ended by maximum or end date,
// paused, due in advance, in arrears, runs cut by the maximum, the calendar's ends, period
// numbers near the largest, intervals of 0 and unknown units) it gives what trying each
// period gives.
TEST(PlanningPerioden, SnelleTellingGelijkAanElkePeriode) {
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    const char* eenheden[] = {"dag", "week", "maand", "jaar", "uur"};
    // No expected outcome is written down for intervals of 0 and -1. The test only asks that both
    // ways of counting agree on them.
    const std::int64_t elkes[] = {0, 1, 3, 12, -1};
    // The outer anchors press against the calendar. Vooraf 10 puts the due day of 0000-01-05
    // before year 0, and monthly from 9999-10-31 only three starts fit: 31 October, 30 November
    // and 31 December.
    const char* ankers[] = {"0000-01-05", "2027-01-31", "2027-06-15", "9999-10-31"};
    // From MAX - 2 only three period numbers are left, so a search that first tries Stap + 60
    // would overflow.
    const std::int64_t stappen[] = {-1, 0, 12, MAX - 2, MAX};
    const std::int64_t voorafs[] = {0, 10, 400};
    // Each schedule below has 2 made earlier and 1 made, so 3 are used. Maxima 0 and 1 are then
    // already passed, 5 leaves 2, and 100 leaves 97, more than one call gives.
    const std::optional<std::int64_t> maxima[] = {std::nullopt, 0, 1, 5, 100};
    const std::optional<Datum> einden[] = {std::nullopt, d("2027-03-31"), d("2027-06-15"), d("2028-01-01")};
    const Datum dagen[] = {d("0000-01-01"), d("2027-06-15"), d("2032-12-31"), d("9999-12-31")};
    // Collects the different run lengths that occur. The checks after the loops use it to prove
    // that the table really reaches short, middling and full runs; otherwise two functions that
    // both return nothing would agree everywhere.
    std::set<std::size_t> lengtes;
    // The lists multiply to 120,000 schedules, each tried on 4 days, so one more value in a list
    // adds noticeably to the running time.
    for (auto eenheid : eenheden)
        for (auto elke : elkes)
            for (auto anker : ankers)
                for (auto stap : stappen)
                    for (auto vooraf : voorafs)
                        for (bool achteraf : {false, true})
                            for (const auto& max : maxima)
                                for (const auto& eind : einden)
                                    for (bool pauze : {false, true}) {
                                        auto p = plan(eenheid, elke, anker);
                                        p.stap = stap;
                                        p.vooraf = vooraf;
                                        p.achteraf = achteraf;
                                        p.max_aantal = max;
                                        p.eerder_gemaakt = 2;
                                        p.gemaakt = 1;
                                        p.eind_datum = eind;
                                        p.gepauzeerd = pauze;
                                        for (const auto& vandaag : dagen) {
                                            const auto plain = plain_aan_de_beurt(p, vandaag);
                                            lengtes.insert(plain.size());
                                            // The assertion stops at the first difference; a
                                            // mistake in the count would otherwise be reported for
                                            // thousands of combinations.
                                            ASSERT_EQ(aantal_aan_de_beurt(p, vandaag), plain.size())
                                                << eenheid << " elke " << elke << " anker " << anker << " stap " << stap
                                                << " vooraf " << vooraf << " achteraf " << achteraf << " max "
                                                << max.value_or(-1) << " eind " << tekst_van(eind) << " pauze "
                                                << pauze << " op " << iso_datum(vandaag);
                                            // The count and the list are separate functions, so
                                            // each is compared with the plain run.
                                            ASSERT_EQ(perioden_aan_de_beurt(p, vandaag), plain);
                                        }
                                    }
    // The table reaches runs cut at every kind of end, not only empty ones and full ones.
    EXPECT_TRUE(lengtes.contains(0) && lengtes.contains(1) && lengtes.contains(3) && lengtes.contains(60));
    EXPECT_GT(lengtes.size(), 10u);
}

// A short name is used only when the period is exactly that calendar unit. Three months from 1
// October are quarter 4, as (10 - 1) / 3 + 1 = 4 in whole numbers, but three months from 1
// February are no quarter and get both dates. Two years, days and weeks get both dates as well,
// even when begin and end are the same day.
TEST(PlanningTeksten, PeriodeTekstInDrieTalen) {
    struct {
        const char* eenheid;
        std::int64_t elke;
        const char* begin;
        const char* einde;
        const char* nl;
        const char* en;
        const char* de;
    } gevallen[] = {
        {"maand", 1, "2027-01-01", "2027-01-31", "januari 2027", "January 2027", "Januar 2027"},
        {"maand", 1, "2027-03-01", "2027-03-31", "maart 2027", "March 2027", "März 2027"},
        {"maand", 3, "2027-01-01", "2027-03-31", "1e kwartaal 2027", "Q1 2027", "1. Quartal 2027"},
        {"maand", 3, "2027-10-01", "2027-12-31", "4e kwartaal 2027", "Q4 2027", "4. Quartal 2027"},
        {"maand", 6, "2027-07-01", "2027-12-31", "2e halfjaar 2027", "H2 2027", "2. Halbjahr 2027"},
        {"maand", 6, "2027-01-01", "2027-06-30", "1e halfjaar 2027", "H1 2027", "1. Halbjahr 2027"},
        {"jaar", 1, "2027-01-01", "2027-12-31", "2027", "2027", "2027"},
        {"maand", 1, "2027-01-15", "2027-02-14", "15 januari 2027 t/m 14 februari 2027",
         "15 January 2027 to 14 February 2027", "15. Januar 2027 bis 14. Februar 2027"},
        {"maand", 3, "2027-02-01", "2027-04-30", "1 februari 2027 t/m 30 april 2027", "1 February 2027 to 30 April 2027",
         "1. Februar 2027 bis 30. April 2027"},
        {"maand", 6, "2027-04-01", "2027-09-30", "1 april 2027 t/m 30 september 2027",
         "1 April 2027 to 30 September 2027", "1. April 2027 bis 30. September 2027"},
        {"jaar", 1, "2027-07-01", "2028-06-30", "1 juli 2027 t/m 30 juni 2028", "1 July 2027 to 30 June 2028",
         "1. Juli 2027 bis 30. Juni 2028"},
        {"jaar", 2, "2027-01-01", "2028-12-31", "1 januari 2027 t/m 31 december 2028",
         "1 January 2027 to 31 December 2028", "1. Januar 2027 bis 31. Dezember 2028"},
        {"maand", 1, "2027-01-31", "2027-02-27", "31 januari 2027 t/m 27 februari 2027",
         "31 January 2027 to 27 February 2027", "31. Januar 2027 bis 27. Februar 2027"},
        {"dag", 1, "2027-03-06", "2027-03-06", "6 maart 2027 t/m 6 maart 2027", "6 March 2027 to 6 March 2027",
         "6. März 2027 bis 6. März 2027"},
        {"week", 1, "2027-03-01", "2027-03-07", "1 maart 2027 t/m 7 maart 2027", "1 March 2027 to 7 March 2027",
         "1. März 2027 bis 7. März 2027"},
    };
    for (const auto& g : gevallen) {
        // The language value is the index into this array, so its order must follow the numbering
        // of NL, EN and DE.
        const char* verwacht[] = {g.nl, g.en, g.de};
        for (Taal t : {NL, EN, DE})
            EXPECT_EQ(met_taal(t, [&] { return periode_tekst(g.eenheid, g.elke, d(g.begin), d(g.einde)); }), verwacht[t])
                << g.eenheid << " " << g.elke << " " << g.begin << " taal " << int(t);
    }
}

// Period 2 counted from January is March, which lies in quarter 1. All values are filled in, also
// those that the label itself does not use.
TEST(PlanningTeksten, Plaatshouders) {
    auto p = plan("maand", 1, "2027-01-01");
    auto nl = periode_plaatshouders(p, 2);
    ASSERT_TRUE(nl);
    Plaatshouders verwacht{{"PERIODE", "maart 2027"},  {"PERIODEVAN", "1 maart 2027"}, {"PERIODETOT", "31 maart 2027"},
                           {"PERIODEMAAND", "maart"},  {"PERIODEKWARTAAL", "1"},       {"PERIODEJAAR", "2027"}};
    // This compares the order as well as the contents, and the German checks below rely on that
    // order when they pick entries by index.
    EXPECT_EQ(*nl, verwacht);
    auto de = met_taal(DE, [&] { return periode_plaatshouders(plan("maand", 3, "2027-10-01"), 0); });
    ASSERT_TRUE(de);
    EXPECT_EQ((*de)[0].second, "4. Quartal 2027");
    EXPECT_EQ((*de)[2].second, "31. Dezember 2027");
    EXPECT_EQ((*de)[3].second, "Oktober");
    EXPECT_EQ((*de)[4].second, "4");
    // Each code is replaced with its brackets, so PERIODE leaves PERIODEVAN whole.
    EXPECT_EQ(plaatshouders_invullen("Abonnement [*PERIODE*] (vanaf [*PERIODEVAN*], [*PERIODEMAAND*])", *nl),
              "Abonnement maart 2027 (vanaf 1 maart 2027, maart)");
    // A start past the calendar gives no placeholders at all, rather than a set with some of them
    // blank.
    EXPECT_FALSE(periode_plaatshouders(p, std::int64_t{1} << 32));
    EXPECT_FALSE(periode_plaatshouders(plan("maand", 1, "9999-12-01"), 0));  // its end cannot be computed
}

}  // namespace
}  // namespace vz
