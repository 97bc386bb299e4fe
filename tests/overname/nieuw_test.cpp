// A new database is made by the takeover road from an empty source.
#include "overname/nieuw.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "opwaardering/migratie.h"
#include "opwaardering/schema.h"
#include "kern/taal.h"
#include "overname/overnemen.h"
#include "testhulp.h"

using namespace vz;
namespace fs = std::filesystem;

using overnametest::getal;
using overnametest::tekst;

namespace {

// Takes the name of its base, which is why the base is written with its namespace; the tests below
// can then say just `Map m;`.
struct Map : overnametest::Map {
    Map() : overnametest::Map("nieuw") {}
};

}  // namespace

TEST(NieuweDatabase, MadeAtTheNewestVersionWithItsBuiltInRows) {
    Map m;
    const fs::path p = m.pad / "veldorix.sqlite";
    auto verslag = database_nieuw_maken(p.string());
    ASSERT_TRUE(verslag.has_value()) << verslag.error();
    EXPECT_TRUE(fs::exists(p));
    // The work files replace the extension: veldorix.sqlite is built by way of veldorix.nieuw and
    // veldorix.bezig, and neither may remain after success.
    EXPECT_FALSE(fs::exists(m.pad / "veldorix.nieuw"));
    EXPECT_FALSE(fs::exists(m.pad / "veldorix.bezig"));

    auto db = Db::openen(p.string());
    ASSERT_TRUE(db.has_value());
    EXPECT_EQ(getal(*db, "PRAGMA user_version"), SCHEMA_NIEUWSTE);
    EXPECT_EQ(tekst(*db, "PRAGMA quick_check"), "ok");
    EXPECT_EQ(tekst(*db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(getal(*db, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);

    // Fixed reference rows and the rows the upgrade steps build in.
    EXPECT_EQ(getal(*db, "SELECT COUNT(*) FROM cardstatus"), 19);
    EXPECT_GT(getal(*db, "SELECT COUNT(*) FROM landen"), 200);
    EXPECT_EQ(getal(*db, "SELECT COUNT(*) FROM kostenplaatsen"), 5);
    EXPECT_EQ(getal(*db, "SELECT COUNT(*) FROM agendalabels"), 10);
    EXPECT_EQ(tekst(*db, "SELECT Naam FROM rollen WHERE RolID = 1"), "Beheerder");
    // The inner SELECT sets the order in which the names are joined. Each name is followed by its
    // IsStandaard value, so "Bank1" means that Bank is the default.
    EXPECT_EQ(tekst(*db, "SELECT group_concat(Naam || IsStandaard, ',') FROM (SELECT * FROM betaalwijzen ORDER BY Naam)"),
              "Bank1,Kas0,Pin0");
    // %g drops trailing zeros, so the rate reads "65" whether it is stored as 65 or 65.0.
    EXPECT_EQ(tekst(*db, "SELECT printf('%g/%g', UurTarief, KmTarief) FROM urenconfig"), "65/0.23");
    EXPECT_EQ(getal(*db, "SELECT COUNT(*) FROM mollie"), 1);
    EXPECT_GT(getal(*db, "SELECT COUNT(*) FROM etiketvellen"), 0);
    // The settings rows with the preferences' starting values, and the document texts of each
    // document language, so that both can be stored from the first window on.
    EXPECT_EQ(getal(*db, "SELECT COUNT(*) FROM config"), 1);
    EXPECT_EQ(getal(*db, "SELECT COUNT(*) FROM reportsettings"), 1);
    EXPECT_EQ(tekst(*db, "SELECT printf('%d/%d/%d', ExclusiefDigitsPrecisie, FactuurNummerPrefixMethod, "
                         "DefaultBetalingsTermijn) FROM config"),
              "4/3/30");
    EXPECT_EQ(tekst(*db, "SELECT printf('%d%d%d%d', IsShowEenheidsPrijs, IsShowBtwPercentage, IsShowValutaSymbol, "
                         "IsShowValutaSymbolOpRegel) FROM reportsettings"),
              "1111");
    EXPECT_EQ(getal(*db, "SELECT COUNT(*) FROM reportlanguage"), getal(*db, "SELECT COUNT(*) FROM reportuserlanguage"));
    // Equal counts alone would still pass with one language missing and another stored twice; this
    // finds the missing one.
    EXPECT_EQ(getal(*db, "SELECT COUNT(*) FROM reportuserlanguage WHERE ID NOT IN (SELECT LanguageID FROM reportlanguage)"), 0);

    // The report of an empty source.
    const Json& v = *verslag;
    EXPECT_EQ(v["fouten"], Json::array());
    EXPECT_EQ(v["wezen"], Json::array());
    EXPECT_EQ(v["tabellen"], Json::array());
    EXPECT_EQ(v["tabellenWeg"], Json::array());
    EXPECT_EQ(v["kolommenWeg"], Json::array());
    EXPECT_EQ(v["kolommenNieuw"], 0);
    // An empty source lacks every table that is looked for, so this number changes along with that
    // set of tables.
    EXPECT_EQ(v["nietInBron"].size(), 101u);
    EXPECT_EQ(v["opstart"], Json::object());
    EXPECT_EQ(v["structuur"]["versie"], SCHEMA_NIEUWSTE);
    EXPECT_EQ(v["samenvatting"]["documenten"], 0);
    // Every fix written as SQL ran; 9.38CA and 22.17CA were carried out by the corrections.
    auto uitgevoerd = v["appfixesUitgevoerd"];
    EXPECT_NE(std::find(uitgevoerd.begin(), uitgevoerd.end(), "26.33DMF"), uitgevoerd.end());
    // The order counts here: the corrections' fixes come after those run as SQL, so 22.17CA must
    // be last.
    EXPECT_EQ(uitgevoerd.back(), "22.17CA");
    for (const auto& o : v["appfixesOpen"]) EXPECT_NE(o["naam"], "9.38CA");
    // The table in the file and the list in the report must agree: one row for each fix carried
    // out.
    EXPECT_EQ(getal(*db, "SELECT COUNT(*) FROM appfixes"), static_cast<std::int64_t>(uitgevoerd.size()));
}

TEST(NieuweDatabase, AnExistingFileIsNeverTouched) {
    Map m;
    const fs::path p = m.pad / "veldorix.sqlite";
    std::ofstream(p) << "iets";
    // The error text follows the caller's language, so English is set for the comparison. A
    // failing ASSERT inside the lambda leaves just the lambda; the checks on the file below still
    // run.
    met_taal(EN, [&] {
        auto r = database_nieuw_maken(p.string());
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), p.string() + " already exists.");
    });
    std::ifstream in(p);
    std::string inhoud((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(inhoud, "iets");
    // One entry in the folder means that the refusal left no work file or companion behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m.pad), fs::directory_iterator()), 1);
}

TEST(NieuweDatabase, LeftOverCompanionsAreMovedAside) {
    Map m;
    const fs::path p = m.pad / "data";  // no extension: work files are data.nieuw and data.bezig
    std::ofstream(p.string() + "-wal") << "oud";
    auto r = database_nieuw_maken(p.string());
    ASSERT_TRUE(r.has_value()) << r.error();
    // The new database may have a -wal of its own, so its mere presence proves nothing. The old
    // one held "oud", 3 bytes, and a file of that size would be the old one still in place. The &&
    // keeps file_size from throwing when there is no file.
    EXPECT_FALSE(fs::exists(p.string() + "-wal") && fs::file_size(p.string() + "-wal") == 3);
    int opzij = 0;
    for (const auto& e : fs::directory_iterator(m.pad))
        if (e.path().filename().string().starts_with("data-wal.oud-")) {
            ++opzij;
            // The time in the name differs per run, so the length is compared: 13 characters for
            // "data-wal.oud-" plus 15 for date, dash and time.
            EXPECT_EQ(e.path().filename().string().size(), std::string("data-wal.oud-20261217-185000").size());
        }
    EXPECT_EQ(opzij, 1);
}

TEST(NieuweDatabase, TwoProcessesAtOnceMakeItOnce) {
    Map m;
    const fs::path p = m.pad / "veldorix.sqlite";
    int pijp[2];
    ASSERT_EQ(::pipe(pijp), 0);
    pid_t kinderen[2];
    for (auto& kind : kinderen) {
        kind = ::fork();
        // The child must end in this block with _exit; otherwise it would continue the loop, fork
        // again and run the rest of the test itself.
        if (kind == 0) {
            ::close(pijp[0]);
            auto r = database_nieuw_maken(p.string());
            // J is made, B is refused because the file exists, F is any other error. No language
            // is set here, so the Dutch text is expected.
            char c = r ? 'J' : (r.error() == p.string() + " bestaat al." ? 'B' : 'F');
            (void)!::write(pijp[1], &c, 1);
            ::_exit(0);
        }
    }
    ::close(pijp[1]);
    std::string uitkomsten;
    char c;
    while (::read(pijp[0], &c, 1) == 1) uitkomsten += c;
    for (auto kind : kinderen) ::waitpid(kind, nullptr, 0);
    // Either child may finish first, so "JB" and "BJ" are made equal; two successes ("JJ") or an F
    // still fail.
    std::sort(uitkomsten.begin(), uitkomsten.end());
    EXPECT_EQ(uitkomsten, "BJ");
    auto db = Db::openen(p.string());
    ASSERT_TRUE(db.has_value());
    EXPECT_EQ(getal(*db, "PRAGMA user_version"), SCHEMA_NIEUWSTE);
}

TEST(Overname, TablesAndColumnsMatchedByNameWhateverTheirCase) {
    Map m;
    const fs::path bron = m.pad / "bron.sqlite";
    {
        auto db = Db::openen(bron.string(), 0x2 | 0x4);
        ASSERT_TRUE(db.has_value());
        ASSERT_TRUE(db->exec(
            "CREATE TABLE Valuta (SHORTDESCRIPTION TEXT, fulldescription TEXT, Oud TEXT, Leeg TEXT);"
            "INSERT INTO Valuta VALUES ('USD', 'Dollar', 'weg', ''), ('GBP', NULL, NULL, 0);"
            "CREATE TABLE reportlines (a);"
            "CREATE TABLE eigen (a); INSERT INTO eigen VALUES (1), (2);"));
    }
    auto v = gegevens_overnemen(bron.string(), (m.pad / "doel.sqlite").string(), {}, {}, Sleutelbos{SleutelbosSoort::bestand});
    ASSERT_TRUE(v.has_value()) << v.error();
    // `eigen` is listed with its 2 rows as not outdated, the empty `reportlines` as outdated.
    // `eigen` comes first although it was created last.
    EXPECT_EQ((*v)["tabellenWeg"],
              Json::parse(R"([{"rijen":2,"tabel":"eigen","verouderd":false},{"rijen":0,"tabel":"reportlines","verouderd":true}])"));
    // Oud counts 1 row, the one with 'weg', as the other is NULL. Leeg holds just '' and 0 and is
    // not listed: such values do not count as lost data.
    EXPECT_EQ((*v)["kolommenWeg"], Json::parse(R"([{"kolommen":[{"kolom":"Oud","rijen":1}],"tabel":"valuta"}])"));
    bool gevonden = false;
    for (const auto& t : (*v)["tabellen"])
        if (t["tabel"] == "valuta") {
            gevonden = true;
            EXPECT_EQ(t["bron"], 2);
        }
    // Without this the loop would pass silently if valuta were absent from the report.
    EXPECT_TRUE(gevonden);
    // Four columns of valuta are new to this source; the NOT NULL ones got their defaults.
    EXPECT_GE((*v)["kolommenNieuw"], 4);
    auto doel = Db::openen((m.pad / "doel.sqlite").string());
    ASSERT_TRUE(doel.has_value());
    // In SQL, joining with a NULL gives NULL, so this text also proves that none of the four is
    // NULL. The source's NULL description became '', giving two empty texts and two zeros:
    // "||0|0".
    EXPECT_EQ(tekst(*doel, "SELECT FullDescription || '|' || ValutaSymbol || '|' || ValutaKoers || '|' || IsDefault "
                           "FROM valuta WHERE ShortDescription = 'GBP'"),
              "||0|0");
}
