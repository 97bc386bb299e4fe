// The setup step: mode, language, the reason without data and the missing database.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "app/opstart.h"
#include "db/db.h"
#include "opwaardering/openen.h"
#include "overname/nieuw.h"
#include "kern/taal.h"
#include "platform/route.h"
#include "platform/verbinding.h"

namespace fs = std::filesystem;
using namespace vz;

// Runs opstart_setup against a throwaway folder. SetUp points the environment at that folder,
// because the start looks there for its settings, data and database, so it must run before the
// start does. A test then places verbinding.json, database.json or VELDORIX_DB, calls
// opstart_setup and reads the returned state: modus, reden, database and db_weg. The environment
// and the default language belong to the whole process, so tests set or clear what they depend on.
class OpstartTest : public ::testing::Test {
protected:
    fs::path map;
    fs::path gegevens;
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable buffer and not a string
        // literal.
        std::string s = "/tmp/vz-opstart-XXXXXX";
        map = ::mkdtemp(s.data());
        ::setenv("APPDATA", (map / "roaming").c_str(), 1);
        ::setenv("LOCALAPPDATA", (map / "local").c_str(), 1);
        fs::create_directories(map / "run");
        ::setenv("XDG_RUNTIME_DIR", (map / "run").c_str(), 1);
        ::unsetenv("VELDORIX_DB");
        ::unsetenv("VELDORIX_PROFIEL");
        // argv holds char pointers that are not const, hence the local array. With one argument
        // the start sees no options, whatever the test runner itself was given.
        char programma[] = "veldorix-zev";
        char* argv[] = {programma, nullptr};
        opdrachtregel_zetten(1, argv);
        // The start reads verbinding.json and database.json from this folder under APPDATA. It is
        // made here so that a test can write them before the first start.
        gegevens = map / "roaming/nl.veldorix.zev";
        fs::create_directories(gegevens);
    }
    void TearDown() override {
        // A start sets the default language from verbinding.json, for example to EN, and that
        // would carry over into the next test.
        standaard_taal_zetten(NL);
        vz::test::map_opruimen(map);
    }
    // The temporary stream closes at the end of the statement, so the whole text is on disk before
    // opstart_setup reads it. A second call replaces the first text.
    void verbinding(const std::string& inhoud) { std::ofstream(gegevens / "verbinding.json") << inhoud; }
};

TEST_F(OpstartTest, WerkplekZonderKoppeling) {
    verbinding(R"({"modus":"werkplek","taal":"English"})");
    ::unsetenv("LOCALAPPDATA");  // a workstation needs no database folder
    ::setenv("HOME", map.c_str(), 1);
    auto s = opstart_setup({}, Diensten{});
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ((*s)->modus, "werkplek");
    EXPECT_EQ(standaard_taal(), EN);
    // The optional is tested before the variant inside it is read; an empty reden would make the
    // second dereference undefined.
    EXPECT_TRUE((*s)->reden && std::holds_alternative<RedenNietGekoppeld>(*(*s)->reden));
    EXPECT_FALSE((*s)->database);
    EXPECT_EQ((*s)->aanroeper.sessie.size(), 16u);
    // npos means that no character falls outside the lowercase hex digits.
    EXPECT_EQ((*s)->aanroeper.sessie.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(geen_gegevens_reden((*s)->reden), "This workstation is not yet linked to a main computer.");
}

TEST_F(OpstartTest, OnbekendeModusIsAlleen) {
    // Both values are unknown to the start: the mode is matched with its case, so "Werkplek" is
    // not "werkplek" and becomes "alleen", and "fr" falls back to NL.
    verbinding(R"({"modus":"Werkplek","taal":"fr"})");
    std::ofstream(gegevens / "database.json") << R"({"pad":")" << (map / "weg" / "zaak.sqlite").string() << R"("})";
    auto s = opstart_setup({}, Diensten{});
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ((*s)->modus, "alleen");
    EXPECT_EQ(standaard_taal(), NL);
}

TEST_F(OpstartTest, OntbrekendeDatabase) {
    struct Geval {
        const char* naam;
        fs::path pad;
        // True when the path comes from VELDORIX_DB, false when it comes from database.json.
        bool vast;
        // The place the start should offer for a new database, or nullopt when it should offer
        // none.
        std::optional<fs::path> nieuw;
    };
    fs::path standaard = map / "local/VELDORIX/ZEV/veldorix.sqlite";
    fs::create_directories(map / "bestaat");
    // A missing file in an existing folder may be made again at that same path. With the folder
    // gone too, as for a removed usb drive, the offer moves to the standard place. A path fixed by
    // VELDORIX_DB gets no offer.
    const Geval gevallen[] = {
        {"map bestaat", map / "bestaat/zaak.sqlite", false, map / "bestaat/zaak.sqlite"},
        {"map weg", map / "usb/zaak.sqlite", false, standaard},
        {"map weg, vast", map / "usb/zaak.sqlite", true, std::nullopt},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Both sources are cleared each round, so that only the path of the current case counts.
        fs::remove(gegevens / "database.json");
        ::unsetenv("VELDORIX_DB");
        if (g.vast)
            ::setenv("VELDORIX_DB", g.pad.c_str(), 1);
        else
            std::ofstream(gegevens / "database.json") << Json{{"pad", g.pad.string()}}.dump();
        auto s = opstart_setup({}, Diensten{});
        ASSERT_TRUE(s) << s.error();
        ASSERT_TRUE((*s)->db_weg);
        EXPECT_EQ((*s)->db_weg->pad, g.pad.string());
        EXPECT_EQ((*s)->db_weg->nieuw, g.nieuw ? std::optional<std::string>(g.nieuw->string()) : std::nullopt);
        ASSERT_TRUE((*s)->reden && std::holds_alternative<RedenFout>(*(*s)->reden));
        EXPECT_EQ(std::get<RedenFout>(*(*s)->reden).fout.soort, DatabaseOpenFout::Soort::NietMeer);
    }
    ::unsetenv("VELDORIX_DB");
}

TEST_F(OpstartTest, ZonderGegevensmapFaaltDeStart) {
    ::unsetenv("APPDATA");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    auto s = opstart_setup({}, Diensten{});
    // Without any folder for its data the start itself fails, whereas a missing database still
    // gives a state with a reden.
    EXPECT_FALSE(s);
}

TEST_F(OpstartTest, EersteStartMaaktDeDatabase) {
    auto s = opstart_setup({}, Diensten{});
    ASSERT_TRUE(s) << s.error();
    // No path was named anywhere, so this counts as a first start and the database is made; a
    // named path that is missing gives db_weg instead.
    EXPECT_FALSE((*s)->reden.has_value());
    ASSERT_TRUE((*s)->database);
    EXPECT_TRUE(fs::exists(map / "local/VELDORIX/ZEV/veldorix.sqlite"));
    EXPECT_EQ(databasepad_tekst(**s), (*s)->database->pad);
}

TEST_F(OpstartTest, DatabaseAlOpenElders) {
    fs::path db = map / "zaak.sqlite";
    ASSERT_TRUE(database_nieuw_maken(db.string()));
    // This handle has to live until after the start below, since holding it is what makes the
    // second opening end in AlOpen.
    auto eerste = database_openen(db.string());  // another program instance holds it
    ASSERT_TRUE(eerste);
    ::setenv("VELDORIX_DB", db.c_str(), 1);
    std::vector<std::string> gemeld;
    OpstartHaken melden;
    melden.fout_melden = [&](const std::string& titel, const std::string&, std::source_location) {
        gemeld.push_back(titel);
    };
    auto s = opstart_setup(melden, Diensten{});
    ::unsetenv("VELDORIX_DB");
    ASSERT_TRUE(s) << s.error();
    ASSERT_TRUE((*s)->reden && std::holds_alternative<RedenFout>(*(*s)->reden));
    EXPECT_EQ(std::get<RedenFout>(*(*s)->reden).fout.soort, DatabaseOpenFout::Soort::AlOpen);
    EXPECT_TRUE(gemeld.empty()) << "already open elsewhere files no report";
    // The file is still there, only in use, so no new database is offered.
    EXPECT_FALSE((*s)->db_weg);
    // Every routed opdracht answers the localised reason, not the not-linked text.
    auto r = opdracht_lokaal_of_hoofd(**s, "klanten", Json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), database_open_melding(std::get<RedenFout>(*(*s)->reden).fout));
}

TEST(RouteTest, ZonderGegevensDeRedenVanDeStart) {
    AppStaat s;
    met_taal(EN, [&] {
        EXPECT_EQ(geen_gegevens_reden(std::nullopt), "This workstation is not yet linked to a main computer.");
        s.reden = RedenNietGekoppeld{};
        auto r = opdracht_lokaal_of_hoofd(s, "klanten", Json::object());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "This workstation is not yet linked to a main computer.");
        // A RedenTekst is passed on word for word, so the Dutch text comes back even under EN.
        s.reden = RedenTekst{"De server startte niet."};
        EXPECT_EQ(opdracht_lokaal_of_hoofd(s, "klanten", {}).error(), "De server startte niet.");
        EXPECT_TRUE(rechten_eis(s, "beheer")) << "nothing to ask without database or link";
    });
    // Outside met_taal the default language decides. This test has no fixture to put it back, so
    // it does so itself.
    standaard_taal_zetten(DE);
    EXPECT_EQ(geen_gegevens_reden(std::nullopt), "Dieser Arbeitsplatz ist noch nicht mit einem Hauptcomputer gekoppelt.");
    standaard_taal_zetten(NL);
}

// Under a permissive umask the first start still leaves the data and the database to the user.
TEST_F(OpstartTest, EersteStartPriveOokBijRuimeUmask) {
    // The folder starts at 0755, so the 0700 expected below shows that the start narrows an
    // existing folder too.
    fs::permissions(gegevens, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    // With 022 new files could come out as 0644 and folders as 0755. The old mask is put back
    // before the assertions, which can leave the test early.
    mode_t oud = ::umask(022);
    auto s = opstart_setup({}, Diensten{});
    ::umask(oud);
    ASSERT_TRUE(s) << s.error();
    ASSERT_TRUE((*s)->database);
    // The mask 0777 drops the file type bits. A failed stat gives -1, which equals no expected
    // mode.
    auto modus = [](const fs::path& p) {
        struct stat st{};
        return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    };
    fs::path db = map / "local/VELDORIX/ZEV/veldorix.sqlite";
    EXPECT_EQ(modus(gegevens), 0700);
    EXPECT_EQ(modus(db.parent_path()), 0700);
    // The empty suffix is the database itself; the side files need not exist at this moment, so
    // each is checked only if present.
    for (const char* achter : {"", "-wal", "-shm", "-kern"}) {
        fs::path p = db.string() + achter;
        if (fs::exists(p)) {
            EXPECT_EQ(modus(p), 0600) << p;
        }
    }
}

// A stop right after the new database got its name left the build's name as a second link.
TEST_F(OpstartTest, TweedeNaamVanEenNieuweDatabaseGaatWeg) {
    fs::path db = map / "local/VELDORIX/ZEV/veldorix.sqlite";
    ASSERT_TRUE(database_nieuw_maken(db.string()));
    fs::path nieuw = map / "local/VELDORIX/ZEV/veldorix.nieuw";
    // A hard link gives the one file two names, so its link count is 2 until the start removes the
    // extra name.
    ASSERT_EQ(::link(db.c_str(), nieuw.c_str()), 0);
    // This file has the same ending but is no link to the database, so it must survive the
    // tidying.
    fs::path vreemd = map / "local/VELDORIX/ZEV/ander.nieuw";
    std::ofstream(vreemd) << "van de gebruiker";
    auto s = opstart_setup({}, Diensten{});
    ASSERT_TRUE(s) << s.error();
    ASSERT_TRUE((*s)->database);
    EXPECT_FALSE(fs::exists(nieuw));
    EXPECT_TRUE(fs::exists(vreemd));
    EXPECT_EQ(fs::hard_link_count(db), 1u);
}

// Damaged link settings: the start goes on at once with the message, the file is kept aside,
// and neither this start nor the next makes a new database.
TEST_F(OpstartTest, BeschadigdeVerbindingBlijftBewaard) {
    struct Geval {
        const char* naam;
        std::function<void(const fs::path&)> maken;
    };
    // The cases run from broken bytes and half JSON to valid JSON with wrong types. The explicit
    // length 6 keeps the bytes after the embedded zero. Opening a fifo for reading normally waits
    // for a writer, and /dev/zero never ends, so a plain read of either would hang the start.
    const std::vector<Geval> gevallen = {
        {"willekeurig", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << std::string("\x93\x01\xff{\0q", 6); }},
        {"half", [](const fs::path& p) { std::ofstream(p) << "{"; }},
        {"soorten", [](const fs::path& p) { std::ofstream(p) << R"({"modus": 3, "hoofd": null})"; }},
        {"utf8", [](const fs::path& p) { std::ofstream(p) << "{\"modus\": \"werkplek\xff\", \"hoofd\": null}"; }},
        {"werkplek", [](const fs::path& p) { std::ofstream(p) << R"({"modus": "werkplek", "hoofd": {"adres": 5}})"; }},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"nul", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // The previous case left its set-aside file here, which would satisfy the check for this
        // one. For a symlink remove_all deletes the link and not its target.
        fs::remove_all(gegevens);
        fs::remove_all(map / "local");
        fs::create_directories(gegevens);
        g.maken(gegevens / "verbinding.json");
        auto begin = std::chrono::steady_clock::now();
        auto s = opstart_setup({}, Diensten{});
        // The limit catches a start that waits on the fifo or keeps reading /dev/zero.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
        ASSERT_TRUE(s) << s.error();
        ASSERT_TRUE((*s)->reden && std::holds_alternative<RedenTekst>(*(*s)->reden));
        EXPECT_NE(std::get<RedenTekst>(*(*s)->reden).tekst.find("konden niet gelezen worden"), std::string::npos);
        EXPECT_FALSE((*s)->database);
        EXPECT_FALSE(fs::exists(gegevens / "verbinding.json"));
        bool opzij = false;
        for (const auto& e : fs::directory_iterator(gegevens))
            opzij = opzij || e.path().filename().string().starts_with("verbinding.json.beschadigd-");
        EXPECT_TRUE(opzij);
        // The second start finds no verbinding.json, just like a first start, yet it must not make
        // a database.
        auto weer = opstart_setup({}, Diensten{});
        ASSERT_TRUE(weer) << weer.error();
        EXPECT_FALSE((*weer)->database);
        EXPECT_FALSE(fs::exists(map / "local/VELDORIX/ZEV/veldorix.sqlite"));
    }
}

// Two starts on one data folder: the second gets the "is al open" text; a folder that cannot
// be written says so.
TEST_F(OpstartTest, EenProgrammaPerGegevensmap) {
    // The lock outlasts the returned result, so the second call fails even within the same
    // process.
    ASSERT_TRUE(instantie_slot_nemen(gegevens.string()));
    auto tweede = met_taal(NL, [&] { return instantie_slot_nemen(gegevens.string()); });
    ASSERT_FALSE(tweede);
    EXPECT_EQ(tweede.error().find(gegevens.string() + " is al open in VELDORIX ZEV"), 0u) << tweede.error();
    // A folder no one can make there (a file stands in its way, as for a read-only home).
    std::ofstream(map / "bestand") << "x";
    // A folder below a regular file cannot be made even by root, whom permission bits would not
    // stop.
    auto r = met_taal(NL, [&] { return instantie_slot_nemen((map / "bestand/zev").string()); });
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("kan niet geschreven worden"), std::string::npos) << r.error();
}

// A damaged database is refused at the start, and the reason names the newest backup of it, in
// the folder beside it, so that the user knows what to restore.
TEST_F(OpstartTest, BeschadigdeDatabaseNoemtDeNieuwsteBackup) {
    fs::path db = map / "zaak.sqlite";
    ASSERT_TRUE(database_nieuw_maken(db.string()));
    fs::create_directories(map / "Backups");
    // The later date in the name is also the copy written last, so both orders point to the same
    // newest backup.
    for (const char* naam : {"zaak.backup-2026-11-30-1800-V2027.1.6.sqlite", "zaak.backup-2026-12-01-0900-V2027.1.6.sqlite"})
        fs::copy_file(db, map / "Backups" / naam);
    std::int64_t wortel = 0, maat = 0;
    {
        // The block closes this connection before the file is changed underneath it.
        auto d = Db::openen(db.string());
        ASSERT_TRUE(d);
        auto s = d->prepare("SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master WHERE name = 'klanten'");
        ASSERT_TRUE(s && s->stap().value_or(false));
        wortel = s->geheel(0);
        maat = s->geheel(1);
    }
    {
        // The first 256 bytes of the customers' root page overwritten.
        std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
        // SQLite numbers its pages from 1, so page 5 of 4096 bytes starts at 4 * 4096 = 16384.
        // Page 1 holds the file header and the schema, so a table's root page is a later one and
        // the header stays intact.
        f.seekp((wortel - 1) * maat);
        const std::string rommel(256, '\x5a');
        f.write(rommel.data(), static_cast<std::streamsize>(rommel.size()));
    }
    ::setenv("VELDORIX_DB", db.c_str(), 1);
    auto s = opstart_setup({}, Diensten{});
    ::unsetenv("VELDORIX_DB");
    ASSERT_TRUE(s) << s.error();
    ASSERT_TRUE((*s)->reden && std::holds_alternative<RedenFout>(*(*s)->reden)) << geen_gegevens_reden((*s)->reden);
    const DatabaseOpenFout& f = std::get<RedenFout>(*(*s)->reden).fout;
    // The header is still valid here, so the start has to look further than that to refuse the
    // file.
    EXPECT_EQ(f.soort, DatabaseOpenFout::Soort::GeenDatabase);
    EXPECT_EQ(met_taal(NL, [&] { return database_open_melding(f); }),
              db.string() + " is geen VELDORIX-database of is beschadigd. De nieuwste backup is " +
                  (map / "Backups" / "zaak.backup-2026-12-01-0900-V2027.1.6.sqlite").string() +
                  "; zet die terug via Instellingen → Backup.");
}
