// Invoice lines from hours and trips: grouping, order, quantities, rates and texts in the
// invoice's language.
#include <gtest/gtest.h>

#include <set>

#include "kern/uitkomst.h"
#include "uren/factuurregels.h"

namespace vz {
namespace {

// Builds an hours entry for the cases below; what a case leaves out is a rate of 65 with no
// description or project. The trip fields keep the values FactuurPost starts with.
FactuurPost uur(std::int64_t id, const std::string& datum, std::int64_t minuten, double tarief = 65,
                const std::string& omschrijving = "", const std::string& project = "") {
    FactuurPost p;
    p.datum = datum;
    p.omschrijving = omschrijving;
    p.project = project;
    p.id = id;
    p.minuten = minuten;
    p.tarief = tarief;
    return p;
}

// Starts from an hours entry of 0 minutes at 0.23 and turns it into a trip. With is_rit set, the
// quantity on the line comes from km.
FactuurPost rit(std::int64_t id, const std::string& datum, double km, const std::string& van = "",
                const std::string& naar = "", bool retour = false, const std::string& omschrijving = "") {
    FactuurPost p = uur(id, datum, 0, 0.23, omschrijving);
    p.van = van;
    p.naar = naar;
    p.km = km;
    p.is_rit = true;
    p.retour = retour;
    return p;
}

// The lines as [text, ids, quantity, price, isRit].
Json regels(Taal taal, const std::vector<FactuurPost>& posten, const std::string& groeperen) {
    // Each line becomes one array, so a single comparison covers the number and order of lines as
    // well as the order of the ids within a line.
    Json uit = Json::array();
    for (const auto& r : uren_groeperen_in_taal(taal, posten, groeperen).regels)
        uit.push_back({r.tekst, r.ids, r.hoeveelheid, r.prijs, r.is_rit});
    return uit;
}

TEST(UrenFactuurregels, TekstenPerGroeperingEnTaal) {
    // Deliberately not in date order: sorted by date the ids are 2, 3, 1. The 60 + 30 + 30 minutes
    // make 2.0 hours, and the text names the first and last date.
    const std::vector<FactuurPost> maart{uur(1, "2024-03-28", 60), uur(2, "2024-03-01", 30), uur(3, "2024-03-10", 30)};
    // Quantities are hours to 4 decimals: 100 minutes are 1.6667, and three entries of 10 minutes
    // on one day are 0.5. Entries of the same day go by id, so id 1 comes first although it is
    // passed second. Grouping by day names a repeated description once ("A; B") yet keeps all
    // three ids. A different rate always splits a line, also within one day or project, because a
    // line has one price.
    struct Geval {
        Taal taal;
        std::vector<FactuurPost> posten;
        std::string groeperen;
        Json verwacht;
    } gevallen[] = {
        {NL,
         {uur(2, "2024-03-05", 100, 65), uur(1, "2024-03-05", 60, 70, "Schilderwerk", "Verbouw")},
         "regel",
         {{"05-03-2024 – Verbouw – Schilderwerk", {1}, 1.0, 70.0, false},
          {"05-03-2024 – Gewerkte uren", {2}, 1.6667, 65.0, false}}},
        {NL, {rit(7, "2024-03-05", 80, "Utrecht", "Gouda", true, "Overleg")}, "regel",
         {{"05-03-2024 – Rit Utrecht → Gouda (retour) – Overleg", {7}, 80.0, 0.23, true}}},
        {EN, {rit(7, "2024-03-05", 80, "Utrecht", "Gouda", true, "Overleg")}, "regel",
         {{"05-03-2024 – Trip Utrecht → Gouda (return) – Overleg", {7}, 80.0, 0.23, true}}},
        {DE, {rit(7, "2024-03-05", 80, "", "Gouda", true)}, "regel", {{"05-03-2024 – Fahrt Gouda", {7}, 80.0, 0.23, true}}},
        // A from-address alone is not shown.
        {NL, {rit(7, "2024-03-05", 80, "Utrecht", "")}, "regel", {{"05-03-2024 – Rit", {7}, 80.0, 0.23, true}}},
        {NL,
         {uur(1, "2024-03-05", 10, 65, "A"), uur(2, "2024-03-05", 10, 65, "B"), uur(3, "2024-03-05", 10, 65, "A"),
          rit(4, "2024-03-05", 5)},
         "dag",
         {{"05-03-2024 – A; B", {1, 2, 3}, 0.5, 65.0, false}, {"05-03-2024 – Kilometers", {4}, 5.0, 0.23, true}}},
        {NL, {uur(1, "2024-03-05", 10, 65), uur(2, "2024-03-05", 10, 70)}, "dag",
         {{"05-03-2024 – Gewerkte uren", {1}, 0.1667, 65.0, false}, {"05-03-2024 – Gewerkte uren", {2}, 0.1667, 70.0, false}}},
        {NL, maart, "totaal", {{"Gewerkte uren 01-03-2024 t/m 28-03-2024", {2, 3, 1}, 2.0, 65.0, false}}},
        {DE, maart, "totaal", {{"Geleistete Stunden 01-03-2024 bis 28-03-2024", {2, 3, 1}, 2.0, 65.0, false}}},
        {EN, {uur(1, "2024-03-01", 30)}, "totaal", {{"Hours worked 01-03-2024", {1}, 0.5, 65.0, false}}},
        {NL,
         {uur(1, "2024-03-28", 60, 65, "", "Verbouw"), uur(2, "2024-03-01", 60, 65, "", "Verbouw"),
          uur(3, "2024-03-02", 60, 65), uur(4, "2024-03-03", 60, 80, "", "Verbouw")},
         "project",
         {{"Verbouw: Gewerkte uren 01-03-2024 t/m 28-03-2024", {2, 1}, 2.0, 65.0, false},
          {"Gewerkte uren 02-03-2024", {3}, 1.0, 65.0, false},
          {"Verbouw: Gewerkte uren 03-03-2024", {4}, 1.0, 80.0, false}}},
        // 20 + 20 minutes are 0.6667 hours, not two rounded parts; 12.345 + 0.001 km are 12.35.
        {NL, {uur(1, "2024-03-05", 20), uur(2, "2024-03-05", 20), rit(3, "2024-03-05", 12.345), rit(4, "2024-03-05", 0.001)},
         "totaal",
         {{"Gewerkte uren 05-03-2024", {1, 2}, 0.6667, 65.0, false}, {"Kilometers 05-03-2024", {3, 4}, 12.35, 0.23, true}}},
        // Rates equal to 4 decimals share a line; "Totaal" is no grouping of its own.
        {NL, {uur(1, "2024-03-05", 60, 65), uur(2, "2024-03-05", 60, 65.00004), uur(3, "2024-03-05", 60, 65.0001)}, "totaal",
         {{"Gewerkte uren 05-03-2024", {1, 2}, 2.0, 65.0, false}, {"Gewerkte uren 05-03-2024", {3}, 1.0, 65.0001, false}}},
        {NL, {uur(1, "2024-03-05", 60), uur(2, "2024-03-05", 60)}, "Totaal",
         {{"05-03-2024 – Gewerkte uren", {1}, 1.0, 65.0, false}, {"05-03-2024 – Gewerkte uren", {2}, 1.0, 65.0, false}}},
    };
    for (const auto& g : gevallen) EXPECT_EQ(regels(g.taal, g.posten, g.groeperen), g.verwacht) << g.verwacht;
    // Without entries there are no lines, but the units in the invoice's language are still filled
    // in.
    const auto e = uren_groeperen_in_taal(DE, {}, "regel");
    EXPECT_EQ(e.eenheid_uren, "Std.");
    EXPECT_EQ(e.eenheid_km, "km");
    EXPECT_EQ(taal_byte(), TAAL_NIET_GEZET) << "the thread's language is put back";
}

TEST(UrenFactuurregels, ElkePostOpPreciesEenRegel) {
    std::vector<FactuurPost> posten;
    for (int i = 1; i <= 40; ++i) {
        // The day runs from 1 to 9, so one digit after the fixed "0" is always a valid date.
        const std::string datum = "2024-03-0" + std::to_string(1 + i % 9);
        // Multiples of 3 become trips, 13 of the 40. The hours vary in rate, description and
        // project, each with its own step, so that every grouping has something to merge and
        // something to split.
        posten.push_back(i % 3 ? uur(i, datum, i * 7, 60 + i % 4, i % 2 ? "x" : "", i % 5 ? "P" : "")
                               : rit(i, datum, i * 1.5, "A", "B"));
    }
    // "week" does not occur in the table above; no entry may get lost under such a name either.
    for (const char* g : {"regel", "dag", "totaal", "project", "week"}) {
        // A multiset, because a set would hide an id that lands on two lines.
        std::multiset<std::int64_t> ids;
        bool ritten = false;
        for (const auto& r : uren_groeperen(posten, g)) {
            // ritten stays true from the first trip line on, so any hours line after it fails.
            EXPECT_FALSE(ritten && !r.is_rit) << g << ": hours lines come first";
            ritten = ritten || r.is_rit;
            ids.insert(r.ids.begin(), r.ids.end());
        }
        // A total of 40 together with a count of 1 for each id rules out lost, doubled and foreign
        // ids.
        EXPECT_EQ(ids.size(), 40u) << g;
        for (int i = 1; i <= 40; ++i) EXPECT_EQ(ids.count(i), 1u) << g << " " << i;
    }
    // The time part is dropped. A date without two-digit month and day is not rearranged but
    // returned as it came.
    EXPECT_EQ(datum_dmj("2024-03-05T10:00"), "05-03-2024");
    EXPECT_EQ(datum_dmj("2024-3-5"), "2024-3-5");
}

}  // namespace
}  // namespace vz
