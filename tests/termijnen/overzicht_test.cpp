// The read side of the schedules on a real database of the newest version: the schedule
// object and its states, the detail with history, the due list and the dashboard figures.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "planning_db.h"
#include "termijnen/planning_overzicht.h"
#include "schemavrij.h"

namespace vz {
namespace {

using proef::PlanningVelden;

// There is no error path here: value() on a string that does not parse aborts the test, so pass
// valid ISO dates.
Datum d(std::string_view t) { return iso_datum_lezen(t).value(); }

// The expectation is not fatal. On a failure the error text is recorded and the caller goes on
// with a null Json, so later comparisons fail too instead of dereferencing an empty result.
// error() is read only when there is one.
Json zeker(Uitkomst<Json> u) {
    EXPECT_TRUE(u) << (u ? "" : u.error());
    return u ? *u : Json();
}

// Googletest builds a new fixture for each TEST_F, so each test starts with its own database and
// the ids count from the start again. The literal planningId 2 in AanDeBeurtEnDashboard depends on
// that.
class PlanningOverzicht : public ::testing::Test {
protected:
    proef::PlanningDb t;
    // Refers into t, so it must stay declared after t: members are constructed in order of
    // declaration.
    Db& db = t.db;
    std::int64_t basis = 0;
    void SetUp() override {
        proef::klant(db, 1, "", "Jan Jansen");
        proef::klant(db, 2, "Acme BV", "Jan Acme");
        proef::bedrijf(db, 1, "Eigen BV");
        proef::bedrijf(db, 2, "Tweede BV");
        // Customer 2, company 1, 100 excl, 121 incl and two counted lines. Tests that use basis
        // directly expect these figures back, for example 3 * 100 for three due periods.
        basis = proef::factuur(db, 2, 1, 100, 121, 2);
    }
    // Two steps that can each fail: loading the schedule and building its object. When loading
    // fails the second is skipped and a null Json comes back.
    Json samenvatting(std::int64_t id, std::string_view vandaag) {
        auto p = planning_laden(db, id);
        EXPECT_TRUE(p) << (p ? "" : p.error());
        return p ? zeker(planning_samenvatting(db, *p, d(vandaag))) : Json();
    }
    // Takes only the id, since planning_detail_op loads the schedule itself. "Today" is passed in,
    // so results do not depend on the clock.
    Json detail(std::int64_t id, std::string_view vandaag) { return zeker(planning_detail_op(db, id, d(vandaag))); }
};

// A schedule that has made nothing yet. Three months from 1 January run to 31 March, which is
// worded as a quarter in both the schema text and the period text.
TEST_F(PlanningOverzicht, BasisgegevensEnSleutels) {
    auto id = proef::planning(db, basis, {.naam = "Onderhoud", .eenheid = "maand", .elke = 3, .anker = "2027-01-01"});
    Json s = samenvatting(id, "2026-12-01");
    EXPECT_EQ(s["planningId"], id);
    EXPECT_EQ(s["naam"], "Onderhoud");
    EXPECT_EQ(s["sjabloon"], basis);
    EXPECT_EQ(s["klantId"], 2);
    EXPECT_EQ(s["klant"], "Acme BV");
    EXPECT_EQ(s["companyId"], 1);
    EXPECT_EQ(s["bedrijf"], "Eigen BV");
    EXPECT_EQ(s["excl"], 100.0);
    EXPECT_EQ(s["incl"], 121.0);
    EXPECT_EQ(s["valuta"], "EUR");
    EXPECT_EQ(s["regels"], 2) << "text lines do not count";
    EXPECT_EQ(s["schema"], "Elk kwartaal");
    EXPECT_EQ(s["volgende"], "2027-01-01");
    EXPECT_EQ(s["volgendeTot"], "2027-03-31");
    EXPECT_EQ(s["volgendeTekst"], "1e kwartaal 2027");
    EXPECT_EQ(s["status"], "actief");
    // Absent values are null and not left out: no invoice made yet, no maximum and so nothing left
    // to count down, no end date.
    EXPECT_EQ(s["laatste"], nullptr);
    EXPECT_EQ(s["maxAantal"], nullptr);
    EXPECT_EQ(s["nog"], nullptr);
    EXPECT_EQ(s["eindDatum"], nullptr);
    EXPECT_EQ(s["achteraf"], false);
    // Pins the whole key set. Adding or dropping a key in the summary must change this number as
    // well.
    EXPECT_EQ(s.size(), 31u);

    // A customer without a company name shows the full name; a base invoice without company gives null.
    auto zonder = proef::factuur(db, 1, std::nullopt, 10, 12.1);
    // Empty braces take the helper's default fields; only the base invoice matters for these
    // checks.
    auto id2 = proef::planning(db, zonder, {});
    Json s2 = samenvatting(id2, "2026-12-01");
    EXPECT_EQ(s2["klant"], "Jan Jansen");
    EXPECT_EQ(s2["companyId"], nullptr);
    // The company id becomes null but its name an empty string, so a reader of the object can
    // always treat the name as text.
    EXPECT_EQ(s2["bedrijf"], "");
}

// Each case puts one schedule on the same base invoice, adds made periods, compares the detail for
// a given day and removes the schedule again.
TEST_F(PlanningOverzicht, Toestanden) {
    struct Geval {
        const char* naam;
        PlanningVelden v;
        // Number of rows written to the made periods. It does not move the schedule on: v.stap has
        // to be set to match. With a monthly anchor of 1 January, stap 3 makes 1 April the next
        // period, as "vervolg" shows.
        int gemaakt;
        const char* vandaag;
        Json verwacht;  // the keys that matter
        // Expected length of the list of coming periods: six where nothing limits it, fewer when
        // the maximum or the end date comes first, and zero once the schedule has ended.
        std::size_t komend;
    };
    // Sums behind the cases: 2 made earlier plus 3 rows reach the maximum of 5, so "nog" is 0. A
    // maximum of 3 with 1 made leaves 2, also in the coming list. An end date of 1 March still
    // admits the period starting that day, giving January, February and March. In arrears, January
    // falls due on 1 February, the day after it ends. Vooraf 10 moves 1 January back to 22
    // December. Ended wins over paused, and "vervolg" is still filled when "volgende" is null.
    const Geval gevallen[] = {
        {"paused with an overdue period",
         {.anker = "2027-01-01", .gepauzeerd = true},
         0,
         "2027-03-15",
         {{"status", "gepauzeerd"}, {"aanDeBeurt", 0}, {"beurt", "2027-01-01"}, {"volgende", "2027-01-01"}},
         6},
        {"maximum reached",
         {.anker = "2027-01-01", .stap = 3, .max_aantal = 5, .eerder_gemaakt = 2},
         3,
         "2027-03-15",
         {{"status", "afgelopen"},
          {"volgende", nullptr},
          {"volgendeTot", nullptr},
          {"volgendeTekst", nullptr},
          {"beurt", nullptr},
          {"nog", 0},
          {"gemaakt", 5},
          {"aanDeBeurt", 0},
          {"vervolg", "2027-04-01"}},
         0},
        {"end date before the next start, also when paused",
         {.anker = "2027-01-01", .stap = 2, .eind_datum = "2027-02-28", .gepauzeerd = true},
         2,
         "2027-01-15",
         {{"status", "afgelopen"}, {"eindDatum", "2027-02-28"}, {"vervolg", "2027-03-01"}, {"volgende", nullptr}},
         0},
        {"in arrears, the period ends today",
         {.anker = "2027-01-01", .achteraf = true},
         0,
         "2027-01-31",
         {{"status", "actief"}, {"aanDeBeurt", 0}, {"beurt", "2027-02-01"}},
         6},
        {"in arrears, the day after",
         {.anker = "2027-01-01", .achteraf = true},
         0,
         "2027-02-01",
         {{"status", "aanDeBeurt"}, {"aanDeBeurt", 1}},
         6},
        {"in advance with Vooraf 10, ten days ahead",
         {.anker = "2027-01-01", .vooraf = 10},
         0,
         "2026-12-22",
         {{"status", "aanDeBeurt"}, {"aanDeBeurt", 1}, {"beurt", "2026-12-22"}},
         6},
        {"two to go",
         {.anker = "2027-01-01", .stap = 1, .max_aantal = 3},
         1,
         "2026-12-01",
         {{"status", "actief"}, {"nog", 2}, {"maxAantal", 3}, {"gemaakt", 1}},
         2},
        {"end date stops the coming periods",
         {.anker = "2027-01-01", .eind_datum = "2027-03-01"},
         0,
         "2026-12-01",
         {{"status", "actief"}},
         3},
        {"Elke 12 months",
         {.eenheid = "maand", .elke = 12, .anker = "2027-01-01"},
         0,
         "2026-12-01",
         {{"schema", "Elke 12 maanden"}, {"volgendeTekst", "1 januari 2027 t/m 31 december 2027"}},
         6},
    };
    for (const auto& g : gevallen) {
        auto id = proef::planning(db, basis, g.v);
        // The month is one digit behind a fixed "0", so a case can have at most nine rows. The
        // rows carry no invoice and still count as made.
        for (int i = 0; i < g.gemaakt; ++i)
            proef::gemaakt(db, id, "2027-0" + std::to_string(i + 1) + "-01", "2027-0" + std::to_string(i + 1) + "-02",
                           std::nullopt);
        Json s = detail(id, g.vandaag);
        // Only the keys a case names are compared; the case name in the message tells which row of
        // the table failed.
        for (const auto& [k, v] : g.verwacht.items()) EXPECT_EQ(s[k], v) << g.naam << ": " << k;
        EXPECT_EQ(s["komend"].size(), g.komend) << g.naam;
        if (!s["komend"].empty()) {
            // The coming list starts at the period the schedule would go on with, also while it is
            // paused. The guard is for ended schedules, whose list is empty.
            EXPECT_EQ(s["komend"][0]["periode"], s["vervolg"]) << g.naam;
        }
        // Fatal on purpose of the loop: a schedule left behind would still occupy the base invoice
        // when the next case adds its own.
        ASSERT_TRUE(db.uitvoeren("DELETE FROM factuurplanning WHERE PlanningID = ?1", id));
    }
}

// Needs no database, as the text follows from unit and count alone. Three months have a word of
// their own, but twelve months stay months and do not become a year.
TEST(PlanningSchemaTekst, DrieTalen) {
    struct {
        const char* eenheid;
        std::int64_t elke;
        const char *nl, *en, *de;
    } gevallen[] = {
        {"dag", 1, "Elke dag", "Every day", "Jeden Tag"},
        {"dag", 3, "Elke 3 dagen", "Every 3 days", "Alle 3 Tage"},
        {"week", 1, "Elke week", "Every week", "Jede Woche"},
        {"week", 2, "Elke 2 weken", "Every 2 weeks", "Alle 2 Wochen"},
        {"maand", 1, "Elke maand", "Every month", "Jeden Monat"},
        {"maand", 3, "Elk kwartaal", "Every quarter", "Jedes Quartal"},
        {"maand", 12, "Elke 12 maanden", "Every 12 months", "Alle 12 Monate"},
        {"jaar", 1, "Elk jaar", "Every year", "Jedes Jahr"},
        {"jaar", 3, "Elke 3 jaar", "Every 3 years", "Alle 3 Jahre"},
    };
    for (const auto& g : gevallen) {
        // Indexed by the language value below, so the order here must match the values of NL, EN
        // and DE.
        const char* verwacht[] = {g.nl, g.en, g.de};
        for (Taal t : {NL, EN, DE})
            EXPECT_EQ(met_taal(t, [&] { return schema_tekst(g.eenheid, g.elke); }), verwacht[t]) << g.eenheid << g.elke;
    }
}

// Four dealt periods, one for each kind of row: an open invoice, a credited one, one whose invoice
// is deleted afterwards and a skipped one. History is listed newest first, so h[0] is April and
// h[3] is January.
TEST_F(PlanningOverzicht, Historie) {
    auto id = proef::planning(db, basis, {.anker = "2027-01-01", .stap = 4});
    auto open = proef::factuur(db, 2, 1, 100, 121, 1, 0, 7, "F2027-0007", "2027-01-03");
    // Without a FullCardID, so the history has to fall back on the number 8.
    auto credit = proef::factuur(db, 2, 1, 100, 121, 1, 4, 8, "", "2027-02-03");
    auto weg = proef::factuur(db, 2, 1, 100, 121, 1, 0, 9, "F2027-0009", "2027-03-03");
    proef::gemaakt(db, id, "2027-01-01", "2027-01-31", open);
    proef::gemaakt(db, id, "2027-02-01", "2027-02-28", credit);
    proef::gemaakt(db, id, "2027-03-01", "2027-03-31", weg);
    proef::gemaakt(db, id, "2027-04-01", "2027-04-30", std::nullopt, true);
    ASSERT_TRUE(db.uitvoeren("DELETE FROM cards WHERE CardsHandle = ?1", weg));  // the row keeps a NULL
    auto betaald = proef::factuur(db, 2, 1, 100, 121, 1, 0, 10, "F2027-0010", "2027-04-03");
    auto deels = proef::factuur(db, 2, 1, 100, 121, 1, 0, 11, "F2027-0011", "2027-04-03");
    // Both invoices are 121 incl: the first is paid in full, the second has 21 of 121 and counts
    // as partly paid.
    ASSERT_TRUE(db.uitvoeren("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, DatumVoldaan) VALUES "
                             "(?1, 121, '2027-04-10'), (?2, 21, '2027-04-10')",
                             betaald, deels));

    Json s = detail(id, "2027-05-10");
    EXPECT_EQ(s["gemaakt"], 3) << "a deleted invoice still counts; a skipped period does not";
    // April is newer but was skipped, so March is the last one made. Its invoice is gone: the
    // number is an empty string here, whereas the history row below gives null.
    EXPECT_EQ(s["laatste"], (Json{{"periode", "2027-03-01"}, {"cardsHandle", nullptr}, {"nummer", ""}, {"datum", nullptr}}));
    // A reference into s, still used further down, so s must not be reassigned in this test.
    const Json& h = s["historie"];
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0], (Json{{"periode", "2027-04-01"}, {"tot", "2027-04-30"}, {"tekst", "april 2027"},
                          {"overgeslagen", true}, {"cardsHandle", nullptr}, {"nummer", nullptr}, {"datum", nullptr},
                          {"incl", nullptr}, {"status", ""}, {"moment", "2027-01-02 10:00:00"}, {"door", "Tester"}}));
    // A deleted invoice and a skipped period both have a null cardsHandle; this flag is what tells
    // them apart.
    EXPECT_EQ(h[1]["overgeslagen"], false);
    EXPECT_EQ(h[1]["cardsHandle"], nullptr);
    EXPECT_EQ(h[1]["nummer"], nullptr);
    EXPECT_EQ(h[1]["datum"], nullptr);
    EXPECT_EQ(h[1]["incl"], nullptr);
    EXPECT_EQ(h[2]["cardsHandle"], credit);
    EXPECT_EQ(h[2]["nummer"], "8") << "CardID when FullCardID is empty";
    EXPECT_EQ(h[2]["status"], "Gecrediteerd");
    EXPECT_EQ(h[3]["nummer"], "F2027-0007");
    EXPECT_EQ(h[3]["datum"], "2027-01-03");
    EXPECT_EQ(h[3]["incl"], 121.0);
    EXPECT_EQ(h[3]["status"], "Open");

    // The paid state comes from the invoice's own payments.
    auto met_betaling = proef::planning(db, proef::factuur(db, 2, 1, 1, 1), {.naam = "Betaald", .stap = 2});
    proef::gemaakt(db, met_betaling, "2027-01-01", "2027-01-31", betaald);
    proef::gemaakt(db, met_betaling, "2027-02-01", "2027-02-28", deels);
    Json b = detail(met_betaling, "2027-05-10");
    // Newest first again: index 0 is February with the part payment, index 1 is January with the
    // full one.
    EXPECT_EQ(b["historie"][0]["status"], "Aanbetaald");
    EXPECT_EQ(b["historie"][1]["status"], "Betaald");
    EXPECT_EQ(h[3]["tekst"], "januari 2027");
    ASSERT_EQ(s["codes"].size(), 6u);
    EXPECT_EQ(s["codes"][0][0], "[*PERIODE*]");
    // Each code is a pair of the placeholder and its explanation, here in Dutch.
    EXPECT_EQ(s["codes"][5], (Json::array({"[*PERIODEJAAR*]", "jaar waarin de periode begint"})));

    // Only the newest 200 of 250 dealt periods.
    auto veel = proef::planning(db, proef::factuur(db, 2, 1, 1, 1), {.naam = "Dagelijks", .eenheid = "dag", .anker = "2027-01-01", .stap = 250});
    // One transaction around the 250 inserts instead of a commit for each.
    ASSERT_TRUE(db.exec("BEGIN"));
    for (int i = 0; i < 250; ++i) {
        // Day i after 1 January, used as both start and end because a daily period is one day
        // long.
        auto dag = iso_datum(Datum{std::chrono::sys_days(d("2027-01-01")) + std::chrono::days(i)});
        proef::gemaakt(db, veel, dag, dag, std::nullopt, true);
    }
    ASSERT_TRUE(db.exec("COMMIT"));
    Json v = detail(veel, "2027-01-01");
    ASSERT_EQ(v["historie"].size(), 200u);
    // The last insert, i = 249, is day 250 of the year: 7 September. Counting back 200 rows ends
    // at day 51, 20 February, so the oldest 50 are cut off.
    EXPECT_EQ(v["historie"][0]["periode"], "2027-09-07");
    // A daily period is written as a range even though both ends are the same day.
    EXPECT_EQ(v["historie"][0]["tekst"], "7 september 2027 t/m 7 september 2027");
    EXPECT_EQ(v["historie"][199]["periode"], "2027-02-20");
    EXPECT_EQ(v["laatste"], nullptr) << "skipped periods are never the last invoice";
}

// Feeds hand-written rows to planning_historieregel, which reads its columns by position. The
// selects yield constants, so an empty in-memory database is enough.
TEST(PlanningHistorieregel, LabelEnKolomsoorten) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    // An unreadable date is tolerated: the label falls back to the stored start text, also when
    // only the end is bad, as with '31-01-2027'. A time behind the date does no harm. A column of
    // the wrong kind is a failure: text as the handle, text as the skipped flag, or a number as
    // the start date.
    struct {
        const char* sql;
        const char* tekst;  // nullptr: a failure
    } gevallen[] = {
        {"SELECT 'geen datum', '2027-01-31', 0, NULL, NULL, NULL, NULL, '', 'm', 'd'", "geen datum"},
        {"SELECT '2027-01-01 10:00:00', '2027-01-31', 0, NULL, NULL, NULL, NULL, '', 'm', 'd'", "januari 2027"},
        {"SELECT '2027-01-01', '31-01-2027', 0, NULL, NULL, NULL, NULL, '', 'm', 'd'", "2027-01-01"},
        {"SELECT '2027-01-01', '2027-01-31', 0, 5, '12', '2027-02-01', 121, 3, 'm', 'd'", "januari 2027"},
        {"SELECT '2027-01-01', '2027-01-31', 0, 'x', NULL, NULL, NULL, '', 'm', 'd'", nullptr},
        {"SELECT '2027-01-01', '2027-01-31', 'ja', NULL, NULL, NULL, NULL, '', 'm', 'd'", nullptr},
        {"SELECT 20270101, '2027-01-31', 0, NULL, NULL, NULL, NULL, '', 'm', 'd'", nullptr},
    };
    for (const auto& g : gevallen) {
        auto s = db->prepare(g.sql);
        // The statement must stand on a row before its columns can be read, hence the step inside
        // the assertion.
        ASSERT_TRUE(s && *s->stap()) << g.sql;
        auto r = planning_historieregel(*s, "", "maand", 1);
        // Expected failures stop here, before r is dereferenced for its label.
        if (!g.tekst) {
            EXPECT_FALSE(r) << g.sql;
            continue;
        }
        ASSERT_TRUE(r) << g.sql << ": " << r.error();
        EXPECT_EQ((*r)["tekst"], g.tekst) << g.sql;
    }
}

// Five schedules over two companies and none, seen on one day through the due list, the full list
// and the dashboard, which must agree on the figures.
TEST_F(PlanningOverzicht, AanDeBeurtEnDashboard) {
    auto tweede = proef::factuur(db, 1, 2, 50, 60.5, 1);
    auto zonder = proef::factuur(db, 1, std::nullopt, 7, 8.47, 1);
    auto gepauzeerd = proef::factuur(db, 2, 1, 1000, 1210, 1);
    auto later = proef::factuur(db, 2, 1, 3, 3.63, 1);
    // "Abonnement" (company 1): monthly from 1 March, three periods due on 15 May.
    proef::planning(db, basis, {.naam = "abonnement", .anker = "2027-03-01"});
    // The week of 10 May has started; the next one starts on 17 May and is not due yet.
    proef::planning(db, tweede, {.naam = "Beheer", .eenheid = "week", .anker = "2027-05-10"});       // company 2: 1 due
    // The start equals today, which already counts as due.
    proef::planning(db, zonder, {.naam = "Huur", .eenheid = "jaar", .anker = "2027-05-15"});         // no company: 1 due
    proef::planning(db, gepauzeerd, {.naam = "Alpha", .anker = "2027-01-01", .gepauzeerd = true});   // company 1: paused
    proef::planning(db, later, {.naam = "Zomer", .anker = "2027-07-01"});                             // company 1: 0 due
    const Datum vandaag = d("2027-05-15");

    Json a = zeker(planning_aan_de_beurt_op(db, vandaag));
    // Three months (March, April, May) plus one week plus one year. The paused and the future
    // schedule add nothing.
    EXPECT_EQ(a["perioden"], 5);
    EXPECT_EQ(a["planningen"], 3);
    // The base amount counts once for each due period, so 3 * 100 + 50 + 7 = 357. Whole numbers
    // like these are exact in a double, so plain equality holds.
    EXPECT_EQ(a["excl"], 3 * 100.0 + 50 + 7);
    EXPECT_EQ(a["vandaag"], "2027-05-15");
    ASSERT_EQ(a["rijen"].size(), 5u);
    // schedules by name without regard to case, periods in order
    EXPECT_EQ(a["rijen"][0]["naam"], "abonnement");
    EXPECT_EQ(a["rijen"][0]["periode"], "2027-03-01");
    EXPECT_EQ(a["rijen"][2]["periode"], "2027-05-01");
    EXPECT_EQ(a["rijen"][2]["tot"], "2027-05-31");
    EXPECT_EQ(a["rijen"][2]["tekst"], "mei 2027");
    EXPECT_EQ(a["rijen"][2]["beurt"], "2027-05-01");
    // One complete row, pinning its keys as well as its values. The id is 2 because this was the
    // second schedule added to a new database.
    EXPECT_EQ(a["rijen"][3], (Json{{"planningId", 2},     {"naam", "Beheer"},         {"sjabloon", tweede},
                                   {"klantId", 1},        {"klant", "Jan Jansen"},   {"companyId", 2},
                                   {"periode", "2027-05-10"}, {"tot", "2027-05-16"}, {"tekst", "10 mei 2027 t/m 16 mei 2027"},
                                   {"beurt", "2027-05-10"}, {"excl", 50.0},          {"incl", 60.5},
                                   {"valuta", "EUR"},     {"regels", 1}}));
    EXPECT_EQ(a["rijen"][4]["companyId"], nullptr);

    // Unlike the due list, this one also holds the paused schedule and the one that starts in
    // July.
    Json lijst = zeker(planningen_op(db, vandaag));
    ASSERT_EQ(lijst["rijen"].size(), 5u);
    EXPECT_EQ(lijst["rijen"][0]["naam"], "abonnement");
    // Plain byte order would put the capital "Alpha" before "abonnement"; ignoring case turns them
    // round.
    EXPECT_EQ(lijst["rijen"][1]["naam"], "Alpha");
    EXPECT_EQ(lijst["rijen"][0]["aanDeBeurt"], 3);
    EXPECT_EQ(lijst["vandaag"], "2027-05-15");

    // A negative filter, be it -1 or -7, means no filter. Huur has no company, so it counts only
    // there: 357 = 300 for company 1 + 50 for company 2 + 7. An unknown company gives zeros and no
    // error. "lopend" leaves out the paused Alpha but includes Zomer, which is not due yet.
    struct {
        std::int64_t filter;
        std::int64_t perioden;
        double bedrag;
        std::int64_t lopend;
    } gevallen[] = {{-1, 5, 357, 4}, {1, 3, 300, 2}, {2, 1, 50, 1}, {3, 0, 0, 0}, {-7, 5, 357, 4}};
    for (const auto& g : gevallen) {
        auto f = planning_dashboard_op(db, g.filter, vandaag);
        ASSERT_TRUE(f) << f.error();
        EXPECT_EQ(f->perioden, g.perioden) << g.filter;
        EXPECT_EQ(f->bedrag, g.bedrag) << g.filter;
        EXPECT_EQ(f->lopend, g.lopend) << g.filter;
    }
}

TEST_F(PlanningOverzicht, TweePlanningenDrieEnNulAanDeBeurt) {
    proef::planning(db, basis, {.naam = "Drie", .anker = "2027-03-01"});
    // The amount of 999 would show at once in the total if a schedule with nothing due were added
    // in.
    auto ander = proef::factuur(db, 1, 1, 999, 999, 1);
    proef::planning(db, ander, {.naam = "Nul", .anker = "2027-06-01"});
    Json a = zeker(planning_aan_de_beurt_op(db, d("2027-05-15")));
    EXPECT_EQ(a["planningen"], 1);
    EXPECT_EQ(a["perioden"], 3);
    EXPECT_EQ(a["excl"], 300.0);
}

// The list reads every schedule's base invoice and last invoice at once: each row is the
// object the schedule gives read alone, for schedules with and without made invoices, with a
// skipped period last and with a deleted last invoice.
TEST_F(PlanningOverzicht, DeLijstGeeftElkeSamenvattingAlsAlleen) {
    auto a = proef::planning(db, basis, {.naam = "B", .anker = "2027-01-01", .stap = 3});
    auto tweede = proef::factuur(db, 2, 2, 50, 60.5, 3);
    // No made periods at all. Its lowercase name sorts before "B", so it heads the list although
    // it was added second.
    auto b = proef::planning(db, tweede, {.naam = "a", .eenheid = "week", .elke = 2, .anker = "2027-02-01"});
    auto ander = proef::factuur(db, 1, std::nullopt, 10, 12.1);
    auto c = proef::planning(db, ander, {.naam = "C", .anker = "2027-01-01", .stap = 2});
    auto f1 = proef::factuur(db, 2, 1, 100, 121, 1, 0, 7, "F2027-0007", "2027-01-03");
    auto f2 = proef::factuur(db, 2, 1, 100, 121, 1, 0, 8, "", "2027-02-03");
    auto f3 = proef::factuur(db, 1, 1, 10, 12.1, 1, 0, 9, "F2027-0009", "2027-02-04");
    proef::gemaakt(db, a, "2027-01-01", "2027-01-31", f1);
    proef::gemaakt(db, a, "2027-02-01", "2027-02-28", f2);
    // The skipped March is the newest row of this schedule, so its last invoice must still be f2
    // from February.
    proef::gemaakt(db, a, "2027-03-01", "2027-03-31", std::nullopt, true);
    proef::gemaakt(db, c, "2027-01-01", "2027-01-31", f3);
    // Shares f1 with the first schedule. Deleting it empties an older row there but the newest row
    // here, and f3 from January must not take its place.
    proef::gemaakt(db, c, "2027-02-01", "2027-02-28", f1);
    ASSERT_TRUE(db.uitvoeren("DELETE FROM cards WHERE CardsHandle = ?1", f1));
    Json lijst = zeker(planningen_op(db, d("2027-05-15")));
    ASSERT_EQ(lijst["rijen"].size(), 3u);
    // By name without regard to case.
    EXPECT_EQ(lijst["rijen"][0], samenvatting(b, "2027-05-15"));
    EXPECT_EQ(lijst["rijen"][1], samenvatting(a, "2027-05-15"));
    EXPECT_EQ(lijst["rijen"][2], samenvatting(c, "2027-05-15"));
    // Literal values next to the comparison, since two readings that went wrong in the same way
    // would still be equal.
    EXPECT_EQ(lijst["rijen"][1]["laatste"]["nummer"], "8");
    EXPECT_EQ(lijst["rijen"][2]["laatste"],
              (Json{{"periode", "2027-02-01"}, {"cardsHandle", nullptr}, {"nummer", ""}, {"datum", nullptr}}));
    EXPECT_EQ(lijst["rijen"][0]["laatste"], nullptr);
}

// The due list's rows, built in one pass from what was read under the lock, are those that
// each schedule's own facts and period arithmetic give, for schedules at every edge.
TEST_F(PlanningOverzicht, DeBeurtenLijstGeeftDeRijenVanElkePlanning) {
    // What each yields on 15 May 2027: the daily one is 500 periods behind but is cut off at 60.
    // The weekly one has 5 - 2 = 3 left. From 31 January, starts fall on 31 January and 28
    // February, and 31 March is past the end date. With Vooraf 60, the quarter of 1 July is due
    // from 2 May. In arrears, the periods ending 27 February, 30 March and 29 April are over.
    // Yearly from 2020 with stap 3 gives 2023 to 2027.
    const PlanningVelden velden[] = {
        {.naam = "ver achter", .eenheid = "dag", .anker = "2026-01-01"},                       // 60 due
        {.naam = "maximum", .eenheid = "week", .anker = "2027-01-04", .max_aantal = 5, .eerder_gemaakt = 2},
        {.naam = "afgelopen", .anker = "2027-01-01", .max_aantal = 2, .eerder_gemaakt = 2},  // ended: none
        {.naam = "einddatum", .anker = "2027-01-31", .eind_datum = "2027-03-30"},             // two, then ended
        {.naam = "gepauzeerd", .anker = "2027-01-01", .gepauzeerd = true},
        {.naam = "vooraf", .eenheid = "maand", .elke = 3, .anker = "2027-04-01", .vooraf = 60},
        {.naam = "achteraf", .anker = "2027-01-31", .achteraf = true},
        {.naam = "jaar", .eenheid = "jaar", .anker = "2020-01-01", .stap = 3},
        {.naam = "later", .anker = "2027-07-01"},
    };
    // Each its own base invoice: of either customer, of either company or none, of 1 to 3 lines.
    for (std::size_t i = 0; i < std::size(velden); ++i) {
        const auto k = static_cast<int>(i);
        // The index spreads the facts: k = 4 gives customer 1, company 2, 40.25 excl and 2 lines,
        // while k = 2 has no company. The fraction .25 is exact in binary, so the sums compared
        // below carry no rounding.
        auto b = i == 0 ? basis
                        : proef::factuur(db, 1 + k % 2, k % 3 == 2 ? std::nullopt : std::optional<std::int64_t>(1 + k % 3 % 2),
                                         10.0 * k + 0.25, 12.1 * k, 1 + k % 3);
        proef::planning(db, b, velden[i]);
    }
    const Datum vandaag = d("2027-05-15");

    Json verwacht = Json::array();
    std::int64_t schemas = 0;
    double excl = 0;
    // The order of this list becomes the order of the expected rows, and the comparison below
    // depends on it.
    auto lijst = planningen_laden(db);
    ASSERT_TRUE(lijst);
    for (const auto& p : *lijst) {
        const auto beurten = perioden_aan_de_beurt(p, vandaag);
        // Paused, ended and future schedules drop out here, before they are counted or their base
        // invoice is read.
        if (beurten.empty()) continue;
        ++schemas;
        auto b = planning_basisgegevens(db, p.cards_handle);
        ASSERT_TRUE(b);
        // n is the step number of a period; start, end and due day are each worked out from it and
        // can each fail.
        for (auto n : beurten) {
            auto begin = periode_begin(p, n), einde = periode_einde(p, n), beurt = periode_beurt(p, n);
            ASSERT_TRUE(begin && einde && beurt);
            verwacht.push_back(Json{{"planningId", p.planning_id}, {"naam", p.naam}, {"sjabloon", p.cards_handle},
                                    {"klantId", b->klant_id}, {"klant", b->klant},
                                    {"companyId", b->company_id ? Json(*b->company_id) : Json(nullptr)},
                                    {"excl", b->excl}, {"incl", b->incl}, {"valuta", b->valuta}, {"regels", b->regels},
                                    {"periode", iso_datum(*begin)}, {"tot", iso_datum(*einde)},
                                    {"tekst", periode_tekst(p.eenheid, p.elke, *begin, *einde)},
                                    {"beurt", iso_datum(*beurt)}});
            // Inside the inner loop, so the amount is added for each period and not once for each
            // schedule.
            excl += b->excl;
        }
    }
    Json a = zeker(planning_aan_de_beurt_op(db, vandaag));
    // Comparing the text also checks the order of the rows and tells 1 from 1.0, which Json
    // equality would treat as the same.
    EXPECT_EQ(a["rijen"].dump(), verwacht.dump());
    EXPECT_EQ(a["perioden"], verwacht.size());
    EXPECT_EQ(a["planningen"], schemas);
    EXPECT_EQ(a["excl"], excl);
    // Every edge gave rows: sixty of the daily one, three left by the maximum, two before the
    // end date, two due 60 days ahead, three ended periods in arrears, five years from Stap 3.
    EXPECT_EQ(schemas, 6);
    EXPECT_EQ(verwacht.size(), 60u + 3 + 2 + 2 + 3 + 5);
    // Read in one step and built in the other, as the arm does, the answer is the same.
    auto gelezen = planning_beurten_lezen_op(db, vandaag);
    ASSERT_TRUE(gelezen);
    EXPECT_EQ(planning_beurten_antwoord(*gelezen), a);
    // The start question's form is that answer's count, read with or without the bases.
    const Json zonder{{"perioden", a["perioden"]}, {"planningen", a["planningen"]}, {"vandaag", a["vandaag"]}};
    // With false the rows and the amount are left out and the counts stay. The same read result
    // serves both forms.
    EXPECT_EQ(planning_beurten_antwoord(*gelezen, false), zonder);
    // Read without the base invoices, so only the short form is asked of it.
    auto kaal = planning_beurten_lezen_op(db, vandaag, false);
    ASSERT_TRUE(kaal);
    EXPECT_EQ(planning_beurten_antwoord(*kaal, false), zonder);
}

// A database without the schedule tables is not an error: each read answers as if there were no
// schedules, in its usual shape.
TEST_F(PlanningOverzicht, ZonderTabel) {
    // The table with made periods goes first, since its rows belong to schedules in the other.
    ASSERT_TRUE(test::schema_sql(db, "DROP TABLE factuurplanninggemaakt; DROP TABLE factuurplanning;"));
    // Whatever db has cached dates from when the tables still existed, so it is emptied before the
    // reads.
    db.cache_legen();
    const Datum vandaag = d("2027-05-15");
    EXPECT_EQ(zeker(planningen_op(db, vandaag)), (Json{{"rijen", Json::array()}, {"vandaag", "2027-05-15"}}));
    EXPECT_EQ(zeker(planning_aan_de_beurt_op(db, vandaag)),
              (Json{{"rijen", Json::array()}, {"perioden", 0}, {"planningen", 0}, {"excl", 0.0}, {"vandaag", "2027-05-15"}}));
    auto f = planning_dashboard_op(db, -1, vandaag);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->perioden, 0);
    EXPECT_EQ(f->bedrag, 0);
    EXPECT_EQ(f->lopend, 0);
}

TEST_F(PlanningOverzicht, BasisfactuurOnleesbaarFaaltGeheel) {
    // The default fields give five due periods on 15 May, the count expected below.
    proef::planning(db, basis, {.naam = "Goed"});
    // Foreign keys off, as in a damaged file: a schedule whose base invoice is gone.
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys = OFF"));
    // Written directly, because 424242 is no invoice and the insert would be refused with foreign
    // keys on. Its anchor of 1 July keeps it from being due at first.
    ASSERT_TRUE(db.uitvoeren("INSERT INTO factuurplanning (CardsHandle, Naam, Eenheid, Anker, AangemaaktOp) "
                             "VALUES (424242, 'Wees', 'maand', '2027-07-01', '2027-01-01 00:00:00')"));
    const Datum vandaag = d("2027-05-15");
    // Not yet due, its base invoice is not needed for the due list.
    auto a = planning_aan_de_beurt_op(db, vandaag);
    ASSERT_TRUE(a) << a.error();
    // Five from "Goed" alone; the orphan was passed over without its base invoice being looked up.
    EXPECT_EQ((*a)["perioden"], 5);
    // Moving the anchor to January makes the orphan due, so now its base invoice is needed.
    ASSERT_TRUE(db.uitvoeren("UPDATE factuurplanning SET Anker = '2027-01-01' WHERE CardsHandle = 424242"));
    // The reads fail as a whole from here on. Dropping the orphan quietly would give a list and
    // totals that look complete but are too low.
    EXPECT_FALSE(planningen_op(db, vandaag));
    EXPECT_FALSE(planning_aan_de_beurt_op(db, vandaag));
    EXPECT_FALSE(planning_dashboard_op(db, -1, vandaag));
}

}  // namespace
}  // namespace vz
