// The hours and trips workbook: sheets, columns, rows oldest first, totals, ISO weeks, the
// request's language, and the written .xlsx as openpyxl reads it.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "hulp.h"
#include "uitwissel/xlsx.h"
#include "uren/werkmap.h"

namespace vz {
namespace {

using test::antwoord;

struct Werkmap : test::UrenDb {
    Werkmap() {
        project(3);
        medewerker(1, "Els");
        // The ids run against the dates so that the sort shows: entry 3 is the oldest, and entries
        // 2 and 4 share a day and a begin, which leaves only their number to order them. Trip 3 is
        // not for business and leaves out PriveKilometers, so its 7 private kilometres must come
        // from the calculation.
        sql("INSERT INTO uren (ID, Datum, Begin, Eind, Minuten, KlantID, ProjectID, MedewerkerID, Omschrijving, Tarief, "
            "IsDeclarabel) VALUES "
            "(1, '2024-12-30', '13:00', '14:00', 60, 1, 3, 1, 'Middag', 65, 1), "
            "(2, '2024-12-30', '09:00', NULL, 90, 1, NULL, NULL, 'Ochtend', 65, 1), "
            "(3, '2021-01-03', NULL, NULL, 100, 2, NULL, NULL, '', 50, 0), "
            "(4, '2024-12-30', '09:00', NULL, 30, NULL, NULL, NULL, 'Zelfde begin', 65, 1);"
            "INSERT INTO ritten (ID, Datum, KlantID, VanAdres, NaarAdres, BeginStand, EindStand, Kilometers, IsRetour, "
            "PriveKilometers, KmTarief, Kenteken) VALUES "
            "(1, '2024-03-05', 1, 'Gouda', 'Delft', 1000, 1100, 100, 1, 20, 0.23, 'AB-1'), "
            "(2, '2024-03-04', 2, '', 'Utrecht', NULL, NULL, 12.345, 0, 0, 0.19, '');"
            "INSERT INTO ritten (ID, Datum, KlantID, Kilometers, IsZakelijk, IsDeclarabel) VALUES (3, '2024-03-05', 1, 7, 0, 0)");
    }
    Json exporteren(const Json& args, Taal taal = NL) { return antwoord([&] { return uren_export(db, args); }, taal); }
};

// The expected figures follow from the fixture: 100 minutes is 1.6667 hours in a row, while the
// total of 280 minutes is 4.67. A trip's amount is its business kilometres times its rate, so 80 x
// 0.23 = 18.4, and 12.345 x 0.19 is rounded to 2.35. IsRetour doesn't double the 100 kilometres of
// trip 1.
TEST(UrenWerkmap, BladenRijenEnTotalen) {
    Werkmap w;
    auto m = w.exporteren(Json::object());
    ASSERT_TRUE(m.is_object()) << m;
    EXPECT_EQ(m["naam"], "Uren en ritten");
    // Sheets are addressed by position, hours first and then trips, because their names change
    // with the language.
    const Json& uren = m["bladen"][0];
    const Json& ritten = m["bladen"][1];
    EXPECT_EQ(uren["naam"], "Uren");
    EXPECT_EQ(uren["kolommen"].size(), 15u);
    EXPECT_EQ(ritten["kolommen"].size(), 20u);
    EXPECT_EQ(uren["kolommen"][12], Json({{"titel", "Bedrag"}, {"soort", "geld"}, {"breedte", 12}}));
    EXPECT_EQ(ritten["kolommen"][0], Json({{"titel", "Datum"}, {"soort", "datum"}, {"breedte", 11}}));
    // Oldest first; on one day by begin, then by number. A not-billable entry counts its hours only.
    EXPECT_EQ(uren["rijen"],
              Json::parse(R"([
        ["2021-01-03", 53, 1, 2021, "", "", 1.6667, "Beta BV", "", "", "", 50.0, 0.0, "", ""],
        ["2024-12-30", 1, 12, 2024, "09:00", "", 1.5, "Acme BV", "", "", "Ochtend", 65.0, 97.5, "ja", ""],
        ["2024-12-30", 1, 12, 2024, "09:00", "", 0.5, "", "", "", "Zelfde begin", 65.0, 32.5, "ja", ""],
        ["2024-12-30", 1, 12, 2024, "13:00", "14:00", 1.0, "Acme BV", "Verbouw 3", "Els", "Middag", 65.0, 65.0, "ja", ""],
        {"vet": true, "cellen": ["Totaal", null, null, null, null, null, 4.67, null, null, null, null, null, 195.0, null, null]}
    ])"));
    // Private kilometres are driven minus business, whatever is stored.
    EXPECT_EQ(ritten["rijen"],
              Json::parse(R"([
        ["2024-03-04", 10, 3, 2024, "", "Utrecht", "", null, null, 12.345, 12.345, 0.0, "", "Beta BV", "", "", "", 0.19, 2.35, ""],
        ["2024-03-05", 10, 3, 2024, "Gouda", "Delft", "ja", 1000, 1100, 100.0, 80.0, 20.0, "AB-1", "Acme BV", "", "", "", 0.23, 18.4, ""],
        ["2024-03-05", 10, 3, 2024, "", "", "", null, null, 7.0, 0.0, 7.0, "", "Acme BV", "", "", "", 0.0, 0.0, ""],
        {"vet": true, "cellen": ["Totaal", null, null, null, null, null, null, null, null, 119.35, 92.35, 27.0, null, null, null, null, null, null, 20.75, null]}
    ])"));

    // Filters: a customer, a project; English texts.
    auto acme = w.exporteren({{"klantId", 1}, {"projectId", 0}, {"van", " 2024-01-01 "}}, EN);
    EXPECT_EQ(acme["naam"], "Hours and trips");
    EXPECT_EQ(acme["bladen"][0]["naam"], "Hours");
    EXPECT_EQ(acme["bladen"][1]["naam"], "Trips");
    // Entries 1 and 2 plus the total row. Entry 2 has no project yet stays, so projectId 0 filters
    // on nothing; entry 4 drops out for having no customer. The spaces round the date in van are
    // accepted.
    EXPECT_EQ(acme["bladen"][0]["rijen"].size(), 3u);
    EXPECT_EQ(acme["bladen"][0]["rijen"][0][13], "yes");
    EXPECT_EQ(acme["bladen"][0]["rijen"].back()["cellen"][0], "Total");
    EXPECT_EQ(acme["bladen"][1]["rijen"].size(), 3u);
    // Only entry 1 is on project 3; the second row is the total.
    EXPECT_EQ(w.exporteren({{"projectId", 3}})["bladen"][0]["rijen"].size(), 2u);

    // An empty period: one bold row per sheet with 0 in the summed cells.
    auto leeg = w.exporteren({{"van", "2030-01-01"}}, DE);
    EXPECT_EQ(leeg["bladen"][0]["rijen"],
              Json::parse(R"([{"vet": true, "cellen": ["Summe", null, null, null, null, null, 0.0, null, null, null, null, null, 0.0, null, null]}])"));
    EXPECT_EQ(leeg["bladen"][1]["rijen"][0]["cellen"][11], 0.0);
}

// An ISO week belongs to the year that holds its Thursday. Monday 2024-12-30 has its Thursday on
// 2025-01-02 and is in week 1; Sunday 2021-01-03 has it on 2020-12-31 and is in week 53.
// 1969-12-31 covers a day before the Unix epoch. A date that doesn't exist, or lacks the two-digit
// month and day, gives no week.
TEST(UrenWerkmap, IsoWeken) {
    struct Geval {
        const char* datum;
        std::optional<int> week;
    } gevallen[] = {{"2024-12-30", 1}, {"2021-01-03", 53}, {"2021-01-04", 1}, {"2020-12-31", 53},
                    {"2024-01-01", 1}, {"2023-01-01", 52}, {"2026-12-31", 53}, {"1969-12-31", 1},
                    {"2024-02-30", {}}, {"2024-2-3", {}},  {"", {}}};
    for (const auto& g : gevallen) EXPECT_EQ(iso_week(g.datum), g.week) << g.datum;
}

TEST(UrenWerkmap, OpenpyxlLeestDatumsEnGeld) {
    Werkmap w;
    auto m = w.exporteren(Json::object());
    auto bladen = werkmap_lezen(m);
    ASSERT_TRUE(bladen) << bladen.error();
    auto bytes = xlsx_schrijven(*bladen);
    ASSERT_TRUE(bytes) << bytes.error();
    // The workbook is converted and written to bytes first, so those steps are checked before
    // openpyxl is needed.
    VZ_VEREIST(test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    const auto pad = std::filesystem::path(w.t.pad).replace_extension(".xlsx");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(pad, std::ios::binary) << *bytes;
    const std::string opdracht = "/usr/bin/python3 '" VZ_BRON "/tests/uren/werkmap_orakel.py' '" + pad.string() + "'";
    std::string uit;
    if (FILE* p = ::popen(opdracht.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) uit.append(buf, n);
        ::pclose(p);
    }
    // Removed before the checks below, since a failing ASSERT returns at once and would leave the
    // file behind.
    std::filesystem::remove(pad);
    // With exceptions off, unreadable output gives a discarded value that isn't an array, so the
    // assert fails and shows what the script printed.
    const Json o = Json::parse(uit, nullptr, false);
    ASSERT_TRUE(o.is_array()) << uit;
    EXPECT_EQ(o[0]["naam"], "Uren");
    EXPECT_EQ(o[1]["naam"], "Ritten");
    const Json& rij = o[0]["rijen"][1];  // the header row first, then the oldest entry
    // Each cell is read back as value, kind, number format and bold.
    EXPECT_EQ(rij[0][0], "2021-01-03");
    EXPECT_EQ(rij[0][1], "datum");
    EXPECT_EQ(rij[1], Json({53, "getal", "General", false}));
    EXPECT_EQ(rij[11][1], "getal");
    EXPECT_NE(rij[11][2].get<std::string>().find("0.00"), std::string::npos) << rij[11];
    const Json& totaal = o[0]["rijen"].back();
    EXPECT_EQ(totaal[0], Json({"Totaal", "tekst", "@", true})) << "a label in the date column stays text";
    EXPECT_EQ(totaal[12][0], 195);
    EXPECT_EQ(totaal[12][3], true);
    // The private kilometres of the three trips: 0 + 20 + 7.
    EXPECT_EQ(o[1]["rijen"].back()[11][0], 27);
}

}  // namespace
}  // namespace vz
