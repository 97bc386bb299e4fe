// Saving and reading back a schedule through the real window: the page asks with api(), the
// program answers from a database prepared with a quote.
#include <stdlib.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "schermtest.h"
#include "termijn_db.h"

namespace fs = std::filesystem;

namespace vz {
namespace {

// Prepares a quote in a test database, copies it to a file and starts the window on that copy
// through an environment variable. The script in the page saves two instalments, reads the
// schedule back and tries one bad save; it returns everything as one JSON object, which is
// compared here.
TEST(TermijnScherm, OpslaanEnTerugLezen) {
    // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer.
    std::string sjabloon = "/tmp/vz-termijn-scherm-XXXXXX";
    const fs::path map = ::mkdtemp(sjabloon.data());
    const fs::path db = map / "termijnen.sqlite";
    std::int64_t offerte = 0;
    {
        test::TermijnDb t;
        offerte = t.document(1, {{1000, 21}, {500, 9, 2}});
        // Makes a complete copy in one file; the block then ends the test database before the
        // program starts.
        ASSERT_TRUE(t.db.uitvoeren("VACUUM INTO ?1", db.string()));
    }
    const std::string h = std::to_string(offerte);
    // The bad save is caught inside the script, so its message comes back next to the results of
    // the good one.
    const std::string script =
        "const opgeslagen = await api('termijnen_opslaan', {cardsHandle: " + h +
        ", termijnen: [{soort: 'percentage', waarde: 30, omschrijving: 'Aanbetaling', datum: '2027-02-01'},"
        " {soort: 'bedrag', waarde: 1000, inclBtw: true}]});"
        "const o = await api('termijnen', {cardsHandle: " + h + "});"
        "let fout = null;"
        "try { await api('termijnen_opslaan', {cardsHandle: " + h + ", termijnen: [{soort: 'percentage', waarde: 0.00004}]}); }"
        " catch (e) { fout = String(e); }"
        "return {opgeslagen, modus: o.modus, termijnen: o.termijnen.map(t => [t.naam, t.soort, t.waarde, t.datum, t.excl, t.incl]), fout};";
    const auto run = toets::schermtest_draaien(map, {script}, {"VELDORIX_DB=" + db.string()});
    fs::remove_all(map);
    ASSERT_EQ(run.code, 0) << run.fout;
    auto j = Json::parse(run.uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << run.uit;
    EXPECT_EQ(j["opgeslagen"], (Json{{"cardsHandle", offerte}, {"klantId", 1}, {"termijnen", 3}}));
    EXPECT_EQ(j["modus"], "facturen");
    // 1000 incl. is split as 689.46 and 310.54, which is 569.80 + 284.90 = 854.70 excl. The rest
    // is 1500 - 450 - 854.70 = 195.30 and 1755 - 526.50 - 1000 = 228.50.
    EXPECT_EQ(j["termijnen"], Json::parse(R"([["Aanbetaling","percentage",30,"2027-02-01",450,526.5],
                                              ["Termijn 2","bedrag",1000,null,854.7,1000],
                                              ["Eindnota","rest",null,null,195.3,228.5]])"));
    EXPECT_EQ(j["fout"], "Termijn 1: een percentage moet tussen 0 en 100 liggen.");
}

}  // namespace
}  // namespace vz
