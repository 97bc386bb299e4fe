// Document numbering: the next sequence number and the shown number, as tables of cases.
#include <gtest/gtest.h>

#include "verkoop/nummering.h"

using namespace vz;

namespace {

// An in-memory database with just the two tables that numbering needs stands in for the real one.
// The tests go from reading the settings, through finding the next sequence number and formatting
// it, to documentnummer_kiezen, which yields both at once. Cases that read stored documents each
// build their own instance, because a leftover row would shift the next number.
struct Nummers {
    Db db = *Db::geheugen();
    Nummers() {
        auto r = db.exec(
            "CREATE TABLE config (ContiniousCardID, IsUseCardIdPerCompany, MinimalCardID, MinimalCardIDOfferte, "
            "IsFillGapCardID, IsUseCardTypePrefix, FactuurNummerPrefixMethod, IsUseDashInCardID, "
            "FactuurNummerCustomPrefix);"
            "CREATE TABLE cards (CardsHandle INTEGER PRIMARY KEY, CardType, CardID, CompanyID, CardDatum, KlantID, "
            "FullCardID);");
        // EXPECT is used because ASSERT returns from the function, which googletest does not
        // support in a constructor.
        EXPECT_TRUE(r) << r.error();
        db.schema_vergrendelen();
    }
    // FullCardID is left NULL here; a test that needs a shown number inserts its own row.
    void doc(std::int64_t soort, std::int64_t nr, const char* datum = "2026-05-01", std::int64_t klant = 1,
             std::optional<std::int64_t> bedrijf = std::nullopt) {
        auto r = db.uitvoeren("INSERT INTO cards (CardType, CardID, CompanyID, CardDatum, KlantID) VALUES (?1, ?2, ?3, ?4, ?5)",
                              soort, nr, bedrijf, datum, klant);
        EXPECT_TRUE(r) << r.error();
    }
};

}  // namespace

TEST(Nummering, SettingsWithoutRowAreDefaults) {
    Nummers n;
    // config is still empty at this point, and that must give defaults instead of an error.
    auto ni = nummering_instellingen(n.db);
    ASSERT_TRUE(ni);
    EXPECT_FALSE(ni->gaten_vullen);
    EXPECT_EQ(ni->methode, 0);
    // The values go in by column position, so reordering the CREATE TABLE changes what they mean.
    // The NULLs check the fallback inside an existing row: a flag becomes false and the prefix an
    // empty string.
    ASSERT_TRUE(n.db.exec("INSERT INTO config VALUES (1, NULL, 500, NULL, 1, 1, 4, 1, NULL)"));
    ni = nummering_instellingen(n.db);
    ASSERT_TRUE(ni);
    EXPECT_TRUE(ni->doorlopend && ni->gaten_vullen && ni->soortletter && ni->streepje);
    EXPECT_FALSE(ni->per_bedrijf);
    EXPECT_EQ(ni->eerste, 500);
    EXPECT_EQ(ni->eigen_voorvoegsel, "");
}

TEST(Nummering, NextNumber) {
    struct Geval {
        const char* naam;
        NummerInstellingen ni;
        std::vector<std::tuple<std::int64_t, std::int64_t, const char*, std::int64_t>> docs;  // kind, nr, date, customer
        std::uint64_t soort;
        std::int64_t verwacht;
    };
    NummerInstellingen gat;
    gat.gaten_vullen = true;
    NummerInstellingen min500;
    min500.eerste = 500;
    NummerInstellingen gat100 = gat;
    gat100.eerste = 100;
    NummerInstellingen door;
    door.doorlopend = true;
    NummerInstellingen gat_door = gat;
    gat_door.doorlopend = true;
    const NummerInstellingen standaard;
    NummerInstellingen gat50;
    gat50.gaten_vullen = true;
    gat50.eerste = 50;
    const char* d = "2026-05-01";
    // This date lies outside 2026, the year passed for every case, so such a document counts only
    // with doorlopend on.
    const char* vorig = "2025-05-01";
    // With 1, 2 and 5 in use, 3 and 4 are free and 3 is given. After 1, 2 and 9 six numbers are
    // free, which is left alone, so 10 follows. With 1, 3, 4 and 8 both 2 and 5 to 7 are open, and
    // the upper gap gives 5. A first number of 50 beats a gap lower down.
    std::vector<Geval> gevallen{
        {"empty", standaard, {}, 0, 1},
        {"first number", min500, {}, 0, 500},
        {"quote ignores MinimalCardID", min500, {}, 1, 1},
        {"first number wins over gap filling", gat50, {{0, 1, d, 1}, {0, 2, d, 1}, {0, 5, d, 1}}, 0, 50},
        {"gap of two", gat, {{0, 1, d, 1}, {0, 2, d, 1}, {0, 5, d, 1}}, 0, 3},
        {"gap of six left alone", gat, {{0, 1, d, 1}, {0, 2, d, 1}, {0, 9, d, 1}}, 0, 10},
        {"highest gap wins", gat, {{0, 1, d, 1}, {0, 3, d, 1}, {0, 4, d, 1}, {0, 8, d, 1}}, 0, 5},
        {"walk stops at the first number", gat100, {{0, 100, d, 1}, {0, 103, d, 1}}, 0, 104},
        {"per year", standaard, {{0, 40, vorig, 1}}, 0, 1},
        {"continuous", door, {{0, 40, vorig, 1}}, 0, 41},
        {"other kinds do not count", standaard, {{1, 7, d, 1}}, 0, 1},
        // A number in a gap held by a document of customer 0 or of another year is not handed
        // out twice: the next free one in the gap is.
        {"gap number held by customer 0", gat, {{0, 1, d, 1}, {0, 2, d, 1}, {0, 3, d, 0}, {0, 6, d, 1}}, 0, 4},
        {"gap number held in another year", gat_door, {{0, 1, d, 1}, {0, 2, d, 1}, {0, 3, vorig, 1}, {0, 4, vorig, 1},
                                                      {0, 5, d, 1}}, 0, 6},
    };
    for (const auto& g : gevallen) {
        Nummers n;
        for (auto [s, nr, datum, klant] : g.docs) n.doc(s, nr, datum, klant);
        auto r = volgend_documentnummer(n.db, g.ni, g.soort, std::nullopt, 2026);
        // An error ends the whole test here, while a wrong number below is reported and the next
        // case still runs.
        ASSERT_TRUE(r) << g.naam << ": " << r.error();
        EXPECT_EQ(*r, g.verwacht) << g.naam;
    }
}

TEST(Nummering, PerCompanyCountsOnlyThatCompany) {
    Nummers n;
    NummerInstellingen ni;
    ni.per_bedrijf = true;
    n.doc(0, 7, "2026-01-02", 1, 1);
    n.doc(0, 3, "2026-01-02", 1, std::nullopt);
    EXPECT_EQ(*volgend_documentnummer(n.db, ni, 0, 1, 2026), 8);
    // Without a company only the documents without one count: 3 leads to 4. Counting all of them
    // would give 8.
    EXPECT_EQ(*volgend_documentnummer(n.db, ni, 0, std::nullopt, 2026), 4);
    EXPECT_EQ(*volgend_documentnummer(n.db, ni, 0, 2, 2026), 1);
}

TEST(Nummering, ShownNumber) {
    // Builds settings from just the four fields that shape the shown number; the rest keep their
    // defaults.
    auto met = [](bool letter, bool streep, std::int64_t methode, std::string eigen = "") {
        NummerInstellingen ni;
        ni.soortletter = letter;
        ni.streepje = streep;
        ni.methode = methode;
        ni.eigen_voorvoegsel = std::move(eigen);
        return ni;
    };
    struct Geval {
        NummerInstellingen ni;
        std::uint64_t soort;
        std::int64_t nr;
        std::optional<std::string> geboren;
        const char* voorvoegsel;
        std::int64_t willekeurig;
        const char* verwacht;
    };
    // The parts come in a fixed order: voorvoegsel, kind letter, the method's part, hyphen,
    // number, so "A" and kind 0 give AF7. Method 1 pads 42 to 0042. Method 2 needs a full birth
    // date: 1980-6-24 or none gives "n.b." alone, without prefix or letter. Method 5 keeps its
    // hyphen even with an empty prefix, but methods 0 and 9 add none. Kind 5 has no letter.
    const std::vector<Geval> gevallen{
        {met(true, true, 4), 0, 7, std::nullopt, "", 0, "F202612-7"},
        {met(false, false, 4), 0, 7, std::nullopt, "", 0, "2026127"},
        {met(true, false, 0), 0, 7, std::nullopt, "A", 0, "AF7"},
        {met(false, false, 0), 0, 7, std::nullopt, "A", 0, "A7"},
        {met(false, true, 1), 0, 12, std::nullopt, "", 42, "0042-12"},
        {met(false, true, 2), 0, 12, std::string("1980-06-24"), "", 0, "19800624-12"},
        {met(false, true, 2), 0, 12, std::string("1980-6-24"), "X", 0, "n.b."},
        {met(true, true, 2), 0, 12, std::nullopt, "X", 0, "n.b."},
        {met(false, true, 3), 0, 12, std::nullopt, "", 0, "2026-12"},
        {met(false, true, 5), 0, 12, std::nullopt, "", 0, "-12"},
        {met(false, true, 5, "INV"), 0, 12, std::nullopt, "", 0, "INV-12"},
        {met(false, true, 0), 0, 12, std::nullopt, "", 0, "12"},
        {met(false, true, 9), 0, 12, std::nullopt, "", 0, "12"},
        {met(true, false, 0), 1, 3, std::nullopt, "", 0, "R3"},
        {met(true, false, 0), 3, 3, std::nullopt, "", 0, "T3"},
        {met(true, false, 0), 4, 3, std::nullopt, "", 0, "B3"},
        {met(true, false, 0), 5, 3, std::nullopt, "", 0, "3"},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(documentnummer_opmaken(g.ni, g.soort, g.nr, "2026-12-05", g.geboren, g.voorvoegsel, g.willekeurig),
                  g.verwacht);
}

// A number with the year in it stays unique when an invoice numbered this year is dated in
// another one afterwards; numbers that start again each year without the year repeat by design.
TEST(Nummering, ShownNumberWithTheYearStaysUnique) {
    struct Geval {
        const char* naam;
        std::int64_t methode;
        std::vector<std::pair<std::string, const char*>> docs;  // shown number, date
        std::int64_t verwacht_nr;
        std::string verwacht;
    };
    // In the first case no document is dated in 2026, so counting by date alone would give 1 and
    // repeat F2026-1; the stored shown number has to push it to 2. F2025-1 does not clash, so 1 is
    // free there. With method 0 a second F1 is accepted.
    const std::vector<Geval> gevallen{
        {"back-dated invoice keeps its number", 3, {{"F2026-1", "2025-03-14"}}, 2, "F2026-2"},
        {"two back-dated", 3, {{"F2026-1", "2025-03-14"}, {"F2026-2", "2024-01-02"}}, 3, "F2026-3"},
        {"last year's own number", 3, {{"F2025-1", "2025-03-14"}}, 1, "F2026-1"},
        {"year and month", 4, {{"F202612-1", "2025-03-14"}}, 2, "F202612-2"},
        {"no year in the number", 0, {{"F1", "2025-03-14"}}, 1, "F1"},
    };
    for (const auto& g : gevallen) {
        Nummers n;
        NummerInstellingen ni;
        ni.methode = g.methode;
        ni.soortletter = true;
        ni.streepje = true;
        for (const auto& [nummer, datum] : g.docs) {
            const auto streep = nummer.rfind('-');
            // The sequence number is read back from the shown one: the digits after the last
            // hyphen, so F202612-1 gives 1, or without a hyphen everything after the letter, so F1
            // gives 1 too.
            const std::int64_t nr = streep == std::string::npos ? std::stoll(nummer.substr(1)) : std::stoll(nummer.substr(streep + 1));
            // CardID and FullCardID are stored together so that they agree, while the date may
            // belong to another year than the number shows.
            ASSERT_TRUE(n.db.uitvoeren("INSERT INTO cards (CardType, CardID, CardDatum, KlantID, FullCardID) VALUES (0, ?1, ?2, 1, ?3)",
                                       nr, datum, nummer));
        }
        // The year argument and the date must name the same year, since one limits the count and
        // the other supplies the year in the text.
        auto k = documentnummer_kiezen(n.db, ni, 0, std::nullopt, 2026, "2026-12-18", std::nullopt, "", 0);
        ASSERT_TRUE(k) << g.naam << ": " << k.error();
        EXPECT_EQ(k->first, g.verwacht_nr) << g.naam;
        EXPECT_EQ(k->second, g.verwacht) << g.naam;
    }
}
