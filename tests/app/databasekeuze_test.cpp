// The database choice commands through the registry: database_nieuw, import_bronnen and
// import_gebruik, on real files in a temporary folder.
#include "app/databasekeuze.h"
#include "overname/importbronnen.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include <gtest/gtest.h>

#include "app/appstaat.h"
#include "db/db.h"
#include "overname/nieuw.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

// Restarts are only counted here, so herstarten returns to its caller. A command that reaches it
// therefore goes on past the call and answers with an error, even though the choice itself
// succeeded.
struct Herstarter : Toepassing {
    int herstarts = 0;
    void gebeurtenis_sturen(const std::string&, const Json&) override {}
    void herstarten() override { ++herstarts; }
    void titel_zetten(const std::string&) override {}
};

// Binary mode keeps every byte as written, which the comparisons with exact JSON text rely on. A
// file that is not there gives an empty string.
std::string lees(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream b;
    b << f.rdbuf();
    return b.str();
}

// The ASSERT macros need a function that returns void and leave only this helper: after a failure
// the calling test runs on, already marked as failed. A path that does not exist yet becomes a new
// database through the CREATE flag.
void sql(const fs::path& db, const std::string& opdracht) {
    auto d = Db::openen(db.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(d) << d.error();
    auto r = d->uitvoeren(opdracht);
    ASSERT_TRUE(r) << r.error();
}

// Each test gets its own folder, register, state and restart counter. A test sets up a situation
// by changing staat, sends a command with doe and then looks at the answer, the counter and the
// files. VELDORIX_DB belongs to the whole process, so it is cleared on both sides of a test.
class DatabaseKeuze : public ::testing::Test {
protected:
    fs::path map;
    DirectRegister r;
    std::shared_ptr<AppStaat> staat = std::make_shared<AppStaat>();
    Herstarter toepassing;

    void SetUp() override {
        std::string s = "/tmp/vz-keuze-XXXXXX";
        // mkdtemp replaces the six X's inside the buffer itself, so the template has to be a
        // writable string and not a literal.
        map = ::mkdtemp(s.data());
        registreer_direct_databasekeuze(r);
        staat->modus = "alleen";
        // The data folder is only named here, not made. A test that writes database.json itself
        // must create it first.
        staat->gegevensmap = (map / "gegevens").string();
        ::unsetenv("VELDORIX_DB");
    }
    void TearDown() override {
        ::unsetenv("VELDORIX_DB");
        fs::remove_all(map);
    }
    fs::path keuzebestand() const { return fs::path(staat->gegevensmap) / "database.json"; }
    // Success gives an empty string, so a comparison with an expected message also fails when a
    // command unexpectedly goes through.
    std::string fouttekst(const std::string& naam, const Json& args) {
        auto u = doe(naam, args);
        return u ? std::string() : u.error();
    }
    // Turns the callback's answer into a return value. The callback refers to the promise in this
    // stack frame, which holds because get() keeps the function here until the answer is in.
    Uitkomst<Json> doe(const std::string& naam, const Json& args) {
        std::promise<Uitkomst<Json>> p;
        auto f = p.get_future();
        EXPECT_TRUE(r.uitvoeren(naam, args, staat, &toepassing, [&](Uitkomst<Json> u) { p.set_value(std::move(u)); }));
        return f.get();
    }
};

// The refusals follow db_weg: unset counts as a database being open, while a DbWeg with an empty
// second member offers no place to make a new one.
TEST_F(DatabaseKeuze, NieuwAlleenVoorEenOntbrekendeDatabase) {
    EXPECT_EQ(fouttekst("database_nieuw", Json::object()), "Er is al een database geopend.");
    EXPECT_EQ(fouttekst("database_nieuw", Json{{"taal", "en"}}), "A database is already open.");
    staat->db_weg = DbWeg{(map / "weg" / "veldorix.sqlite").string(), std::nullopt};
    EXPECT_EQ(fouttekst("database_nieuw", Json{{"taal", "de"}}), "Hier kann keine neue Datenbank angelegt werden.");
    EXPECT_EQ(toepassing.herstarts, 0);
    EXPECT_FALSE(fs::exists(keuzebestand()));
}

TEST_F(DatabaseKeuze, NieuwOpDezelfdePlekLaatDatabaseJsonMet) {
    const fs::path pad = map / "db" / "veldorix.sqlite";
    // Both members hold the same path, so the new file lands where the database was expected and
    // no stored choice is needed to find it. The folder db does not exist beforehand either; the
    // command has to make it.
    staat->db_weg = DbWeg{pad.string(), pad.string()};
    // A restart that comes back is a failure of the restart, not of the choice.
    EXPECT_EQ(fouttekst("database_nieuw", Json::object()), "herstart mislukt");
    EXPECT_EQ(toepassing.herstarts, 1);
    EXPECT_TRUE(fs::is_regular_file(pad));
    EXPECT_FALSE(fs::exists(keuzebestand()));
}

TEST_F(DatabaseKeuze, NieuwEldersSchrijftPadEnVorige) {
    const fs::path weg = map / "usb" / "veldorix.sqlite";
    const fs::path nieuw = map / "lokaal" / "veldorix.sqlite";
    staat->db_weg = DbWeg{weg.string(), nieuw.string()};
    (void)doe("database_nieuw", Json::object());
    EXPECT_EQ(toepassing.herstarts, 1);
    EXPECT_TRUE(fs::is_regular_file(nieuw));
    // With two different paths the second becomes pad and the first vorige. Comparing text also
    // fixes the key order, the indent of two spaces and the absence of a final newline.
    EXPECT_EQ(lees(keuzebestand()), "{\n  \"pad\": \"" + nieuw.string() + "\",\n  \"vorige\": \"" + weg.string() + "\"\n}");
    // A second try finds the file made: the maker's refusal is the answer, nothing restarts.
    EXPECT_NE(fouttekst("database_nieuw", Json::object()).find("bestaat al"), std::string::npos);
    EXPECT_EQ(toepassing.herstarts, 1);
}

TEST_F(DatabaseKeuze, GebruikWeigertWatGeenEigenDatabaseIs) {
    const fs::path tekst = map / "brief.sqlite";
    std::ofstream(tekst) << "Beste klant, dit is geen database.\n";
    const fs::path zonder_klanten = map / "ander.sqlite";
    sql(zonder_klanten, "CREATE TABLE iets(x)");
    const fs::path oud = map / "oud.sqlite";
    sql(oud, "CREATE TABLE klanten(x)");
    const fs::path ontbreekt = map / "ontbreekt.sqlite";
    struct Geval {
        fs::path pad;
        std::string verwacht;
    };
    // The first file is not SQLite, the second is but lacks klanten, and the third has klanten
    // without the rest of the current structure, so it is pointed to the takeover. The fourth
    // passes on SQLite's own message.
    for (const Geval& g : std::vector<Geval>{
             {tekst, "Dit is geen VELDORIX-database."},
             {zonder_klanten, "Dit is geen VELDORIX-database."},
             {oud, "Deze database heeft nog de VELDORIX-structuur; neem hem over via Gegevens overnemen."},
             {ontbreekt, "unable to open database file"},
         }) {
        EXPECT_EQ(fouttekst("import_gebruik", Json{{"pad", g.pad.string()}}), g.verwacht) << g.pad;
    }
    // Looking at a missing path must not make the file, as opening it with the CREATE flag in
    // sql() would.
    EXPECT_FALSE(fs::exists(ontbreekt));
    EXPECT_FALSE(fs::exists(keuzebestand()));
    EXPECT_EQ(toepassing.herstarts, 0);

    // Fixed from outside: refused before the file is looked at.
    ::setenv("VELDORIX_DB", (map / "vast.sqlite").c_str(), 1);
    // The path is the missing one on purpose: had it been opened first, SQLite's message would
    // have been the answer.
    EXPECT_EQ(fouttekst("import_gebruik", Json{{"pad", ontbreekt.string()}, {"taal", "en"}}),
              "The database is fixed via the command line or VELDORIX_DB; remove that to choose another one.");
    ::unsetenv("VELDORIX_DB");
    staat->modus = "werkplek";
    EXPECT_EQ(fouttekst("import_gebruik", Json{{"pad", oud.string()}}),
              "Gegevens overnemen kan alleen op de computer waar de gegevens staan (niet op een werkplek).");
    EXPECT_EQ(fouttekst("import_bronnen", Json::object()),
              "Gegevens overnemen kan alleen op de computer waar de gegevens staan (niet op een werkplek).");
}

TEST_F(DatabaseKeuze, GebruikSchrijftDeKeuzeZoalsOntvangen) {
    const fs::path echt = map / "data" / "veldorix.sqlite";
    ASSERT_TRUE(database_nieuw_maken(echt.string()));
    // The extra "." leads to the same file by a different text, so normalising the path before
    // storing it would show in the comparison below.
    const std::string gekozen = (map / "data" / "." / "veldorix.sqlite").string();
    (void)doe("import_gebruik", Json{{"pad", gekozen}});
    EXPECT_EQ(toepassing.herstarts, 1);
    EXPECT_EQ(lees(keuzebestand()), "{\n  \"pad\": \"" + gekozen + "\",\n  \"vorige\": null\n}");
    // The second choice takes vorige from db_weg and not from the pad stored a moment ago. That
    // this path does not exist is no reason to drop it.
    staat->db_weg = DbWeg{"/mnt/weg/veldorix.sqlite", std::nullopt};
    (void)doe("import_gebruik", Json{{"pad", echt.string()}});
    EXPECT_EQ(Json::parse(lees(keuzebestand())), (Json{{"pad", echt.string()}, {"vorige", "/mnt/weg/veldorix.sqlite"}}));
}

TEST_F(DatabaseKeuze, BronnenZonderDeDatabaseInGebruik) {
    const fs::path db = map / "data" / "veldorix.sqlite";
    fs::create_directories(db.parent_path());
    std::ofstream(db) << "";
    const fs::path ander = map / "data" / "oud.sqlite";
    std::ofstream(ander) << "";
    fs::create_directory_symlink(map / "data", map / "link");
    const Json bronnen = Json::array({Json{{"pad", (map / "link" / "veldorix.sqlite").string()}, {"naam", "a"}},
                                      Json{{"pad", ander.string()}, {"naam", "b"}},
                                      Json{{"pad", (map / "data" / "." / "veldorix.sqlite").string()}, {"naam", "c"}},
                                      Json{{"naam", "zonder pad"}}});
    // Entries a (through the symbolic link) and c (through ".") both lead to db and are dropped,
    // so files are compared and not texts. Of the four, b and the entry without a pad remain.
    const Json over = bronnen_zonder_huidig(bronnen, db.string());
    ASSERT_EQ(over.size(), 2u);
    EXPECT_EQ(over[0]["naam"], "b");
    EXPECT_EQ(over[1]["naam"], "zonder pad");
    EXPECT_EQ(bronnen_zonder_huidig(bronnen, std::nullopt), bronnen);
    // A current path that does not exist matches nothing, so the list comes back whole, just as
    // without a path.
    EXPECT_EQ(bronnen_zonder_huidig(bronnen, (map / "weg.sqlite").string()), bronnen);

    // No database open: huidig null; a `vorige` that is gone is null, one that exists stays.
    fs::create_directories(staat->gegevensmap);
    std::ofstream(keuzebestand()) << Json{{"pad", db.string()}, {"vorige", (map / "verwijderd.sqlite").string()}}.dump();
    // The takeover's search looks in this test's own folders: nothing there yet.
    ::setenv("ProgramData", (map / "programdata").c_str(), 1);
    ::setenv("USERPROFILE", (map / "profiel").c_str(), 1);
    auto u = doe("import_bronnen", Json::object());
    ASSERT_TRUE(u) << u.error();
    EXPECT_EQ(*u, (Json{{"bronnen", Json::array()}, {"huidig", nullptr}, {"vorige", nullptr}, {"vast", false},
                        {"nieuwste", nieuwste_structuurversie()}}));
    EXPECT_NE(nieuwste_structuurversie(), "");
    // The older product's current data is listed as a source.
    fs::create_directories(map / "programdata" / "VELDORIX");
    // One byte is no valid database, yet the file is listed below: the search does not judge the
    // contents.
    std::ofstream(map / "programdata" / "VELDORIX" / "veldorix.sqlite") << "x";
    u = doe("import_bronnen", Json::object());
    ASSERT_TRUE(u) << u.error();
    ASSERT_EQ((*u)["bronnen"].size(), 1u) << *u;
    EXPECT_EQ((*u)["bronnen"][0]["pad"], (map / "programdata" / "VELDORIX" / "veldorix.sqlite").string());
    fs::remove_all(map / "programdata");
    std::ofstream(keuzebestand()) << Json{{"pad", db.string()}, {"vorige", ander.string()}}.dump();
    ::setenv("VELDORIX_DB", db.c_str(), 1);
    u = doe("import_bronnen", Json::object());
    ASSERT_TRUE(u) << u.error();
    EXPECT_EQ((*u)["vorige"], ander.string());
    EXPECT_EQ((*u)["vast"], true);
}

}  // namespace
