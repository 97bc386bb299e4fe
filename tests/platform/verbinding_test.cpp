// verbinding.json, database.json and the choice of the database file.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/sleutelbos.h"
#include "platform/verbinding.h"
#include "test_hulp.h"

namespace fs = std::filesystem;
using namespace vz;

// Checks how the connection config and the database path are written, read and chosen, by calling
// the platform functions and then looking at the result on disk. Each test gets its own temporary
// tree with a data folder, and the tests put hand-made JSON files in it or let the code under test
// write them. The environment variables and the command line are shared by the whole process and
// take precedence over the files, so the setup resets both before each test.
class VerbindingTest : public ::testing::Test {
protected:
    // Must stay the first member: the two paths below are initialised from it, in order of
    // declaration.
    test::TijdelijkeOmgeving omgeving;
    fs::path gegevens = omgeving.map / "gegevens";
    // Only a path: the setup creates the data folder but not this one, and the path tests compare
    // names without opening a database.
    fs::path dbmap = omgeving.map / "db";
    void SetUp() override {
        ::unsetenv("VELDORIX_DB");
        ::unsetenv("VELDORIX_PROFIEL");
        char programma[] = "veldorix-zev";
        char* argv[] = {programma, nullptr};
        // The count leaves out the closing nullptr, so 1 means a program name without arguments.
        opdrachtregel_zetten(1, argv);
        fs::create_directories(gegevens);
    }
    // A link's token goes to the credential store: the file store under APPDATA above.
    const Sleutelbos bos{SleutelbosSoort::bestand};
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next call reads it. Existing content is replaced.
    void database_json(const std::string& inhoud) { std::ofstream(gegevens / "database.json") << inhoud; }
};

TEST_F(VerbindingTest, ConfigSchrijvenInVolgorde) {
    Config c;
    c.modus = "alleen";
    // A missing link is written as an explicit null, while a missing language leaves its key out
    // altogether.
    EXPECT_EQ(config_tekst(c), "{\n  \"modus\": \"alleen\",\n  \"hoofd\": null\n}");
    c.modus = "werkplek";
    c.taal = "de";
    c.hoofd = HoofdCfg{"10.0.0.2:47123", "KANTOOR", std::string(64, 'a'), "geheim", std::nullopt, false};
    // The language comes last although it was set before the link: the order of keys is fixed, not
    // that of assignment. The empty relay and the false internet flag leave no keys behind.
    EXPECT_EQ(config_tekst(c),
              "{\n  \"modus\": \"werkplek\",\n  \"hoofd\": {\n    \"adres\": \"10.0.0.2:47123\",\n    \"naam\": "
              "\"KANTOOR\",\n    \"fp\": \"" +
                  std::string(64, 'a') + "\",\n    \"token\": \"geheim\"\n  },\n  \"taal\": \"de\"\n}");
    // Round trip, with the optional keys.
    c.hoofd->relay = "123456789";
    c.hoofd->internet = true;
    // Exact text comparison stops here; parsing the output again shows that the two optional keys
    // survive writing and reading.
    auto terug = config_uit_json(Json::parse(config_tekst(c)));
    ASSERT_TRUE(terug);
    EXPECT_EQ(terug->hoofd->relay, "123456789");
    EXPECT_TRUE(terug->hoofd->internet);
}

TEST_F(VerbindingTest, ConfigLezen) {
    struct Geval {
        const char* inhoud;
        const char* modus;
        bool hoofd;
    };
    // An empty modus is how an unusable file shows up. A null link is accepted with its modus
    // kept, and an unknown extra key does no harm.
    const Geval gevallen[] = {
        {R"({"modus":"hoofd","taal":"en"})", "hoofd", false},
        {R"({"modus":"werkplek","hoofd":null})", "werkplek", false},
        {R"({"modus":"werkplek","hoofd":{"adres":"x"}})", "", false},  // incomplete link: whole file invalid
        {R"({"modus":"werkplek","hoofd":{"adres":"a","naam":"n","fp":"f","token":"t","extra":1}})", "werkplek", true},
        {"geen json", "", false},
    };
    for (const auto& g : gevallen) {
        std::ofstream(gegevens / "verbinding.json") << g.inhoud;
        Config c = config_lezen(gegevens.string());
        EXPECT_EQ(c.modus, g.modus) << g.inhoud;
        EXPECT_EQ(c.hoofd.has_value(), g.hoofd) << g.inhoud;
    }
}

TEST_F(VerbindingTest, ZijbestandPriveEnAtomair) {
    PlatformStaat s;
    s.sleutelbos = bos;
    // Neither of the last two folders exists yet, so the write has to create both before it can
    // place the file.
    s.gegevensmap = (omgeving.map / "nieuw" / "nl.veldorix.zev").string();
    Config c;
    c.modus = "hoofd";
    ASSERT_TRUE(verbinding_schrijven(s, c));
    struct stat st {};
    ASSERT_EQ(::stat((fs::path(s.gegevensmap) / "verbinding.json").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves only the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(s.gegevensmap.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    int bestanden = 0;
    // Counts every entry in the folder; the cast only silences the unused variable. One entry
    // means that just verbinding.json is there.
    for (auto& e : fs::directory_iterator(s.gegevensmap)) (void)e, ++bestanden;
    EXPECT_EQ(bestanden, 1) << "no temporary file left behind";
}

TEST_F(VerbindingTest, ConfigWijzigenOnderEenSlot) {
    PlatformStaat s;
    s.sleutelbos = bos;
    s.gegevensmap = gegevens.string();
    s.config.modus = "alleen";
    // Two writers at once (a language change and a pairing) never lose each other's change.
    std::thread a([&] {
        // The fifty changes touch only the language, so the link set by the other thread must
        // survive each of them. If reading, changing and writing were not one step, a write based
        // on an older copy could drop that link.
        for (int i = 0; i < 50; ++i) (void)config_wijzigen(s, [&](Config& c) { c.taal = i % 2 ? "en" : "de"; return true; });
    });
    std::thread b([&] {
        (void)config_wijzigen(s, [](Config& c) {
            c.hoofd = HoofdCfg{"a", "n", "f", "t", std::nullopt, false};
            return true;
        });
    });
    // Both threads must have ended before the state is read below without a lock.
    a.join();
    b.join();
    // Memory and file are checked separately, since a change could reach one and be lost in the
    // other.
    EXPECT_TRUE(s.config.hoofd.has_value());
    EXPECT_TRUE(config_lezen(gegevens.string()).hoofd.has_value());
    // A write that fails leaves the state as it was.
    s.gegevensmap = (omgeving.map / "bestand").string();
    // A regular file now stands where the data folder should be, so nothing can be created beneath
    // it. Unlike removed permissions, this also fails for root.
    std::ofstream(omgeving.map / "bestand") << "x";
    auto r = config_wijzigen(s, [](Config& c) { c.modus = "hoofd"; return true; });
    EXPECT_FALSE(r);
    EXPECT_EQ(s.config.modus, "alleen");
}

TEST_F(VerbindingTest, DatabaseKeuze) {
    std::string standaard = (dbmap / "veldorix.sqlite").string();
    struct Geval {
        const char* database_json;  // nullptr: no file
        std::string pad;
        // True only if there is no database.json at all. Broken JSON, a number as path or a
        // missing key also fall back to the default path, but do not count as a first start.
        bool eerste;
    };
    const Geval gevallen[] = {
        {nullptr, standaard, true},
        {R"({"pad":"/data/zaak.sqlite","vorige":null})", "/data/zaak.sqlite", false},
        {R"({"pad":12})", standaard, false},
        {R"({"vorige":"/x.sqlite"})", standaard, false},
        {"kapot", standaard, false},
    };
    for (const auto& g : gevallen) {
        // Clears the previous row's file; without this a row with nullptr would still find one.
        // Removing a file that does not exist is no error here.
        fs::remove(gegevens / "database.json");
        if (g.database_json) database_json(g.database_json);
        auto [pad, eerste] = databasepad_bepalen(gegevens.string(), dbmap.string());
        EXPECT_EQ(pad, g.pad) << (g.database_json ? g.database_json : "geen");
        EXPECT_EQ(eerste, g.eerste) << (g.database_json ? g.database_json : "geen");
    }
}

TEST_F(VerbindingTest, OnleesbaarIsGeenEersteStart) {
    if (::geteuid() == 0) {
        // root reads anything: a folder in the file's place stands in for an unreadable file
        fs::create_directory(gegevens / "database.json");
    } else {
        database_json(R"({"pad":"/x"})");
        fs::permissions(gegevens / "database.json", fs::perms::none);
    }
    auto [pad, eerste] = databasepad_bepalen(gegevens.string(), dbmap.string());
    EXPECT_EQ(pad, (dbmap / "veldorix.sqlite").string());
    // The path alone looks the same as on a first start; this flag is what tells an unreadable
    // file from an absent one.
    EXPECT_FALSE(eerste);
}

TEST_F(VerbindingTest, VastVanBuiten) {
    // Stays in place during the whole test as the lowest choice: the variable wins over it, and a
    // path argument wins over the variable.
    database_json(R"({"pad":"/data/zaak.sqlite"})");
    ::setenv("VELDORIX_DB", "/env/db.sqlite", 1);
    EXPECT_EQ(databasepad_bepalen(gegevens.string(), dbmap.string()).first, "/env/db.sqlite");
    char programma[] = "veldorix-zev", eerste[] = "/arg/zaak.sqlite", schakelaar[] = "--iets";
    char* argv[] = {programma, eerste, nullptr};
    opdrachtregel_zetten(2, argv);
    EXPECT_EQ(databasepad_bepalen(gegevens.string(), dbmap.string()).first, "/arg/zaak.sqlite");
    // An argument starting with dashes is not taken as a path, so the choice falls back to the
    // variable.
    char* argv2[] = {programma, schakelaar, nullptr};
    opdrachtregel_zetten(2, argv2);
    EXPECT_EQ(databasepad_uit_omgeving(), "/env/db.sqlite");
    ::unsetenv("VELDORIX_DB");
    // Empty although database.json still names a path: this function looks only at the command
    // line and the environment.
    EXPECT_EQ(databasepad_uit_omgeving(), std::nullopt);
}

TEST_F(VerbindingTest, MappenMetProfiel) {
    ::setenv("VELDORIX_PROFIEL", "test", 1);
    // The profile name becomes an extra last folder, for the data folder as well as the database
    // folder, so a profile shares neither with the normal paths.
    EXPECT_EQ(*gegevensmap_bepalen(), (omgeving.map / "appdata" / "nl.veldorix.zev" / "test").string());
    EXPECT_EQ(*databasemap_bepalen(), (omgeving.map / "localappdata" / "VELDORIX" / "ZEV" / "test").string());
    ::unsetenv("VELDORIX_PROFIEL");
}

// A side file that the program did not write itself (copied in, made by hand) is its user's
// alone once it has been read, whatever modes it came with.
TEST_F(VerbindingTest, GelezenZijbestandWordtPrive) {
    const std::string link = R"({"modus":"werkplek","hoofd":{"adres":"a:1","naam":"n","fp":"f","token":""}})";
    for (const char* naam : {"verbinding.json", "database.json"}) {
        for (mode_t modus : {0644, 0666, 0640, 0600, 0400}) {
            const fs::path p = gegevens / naam;
            std::ofstream(p) << (std::string(naam) == "database.json" ? R"({"pad":"/x.sqlite"})" : link);
            // Sets the exact mode, because the mode a new file gets also depends on the process
            // umask.
            ASSERT_EQ(::chmod(p.c_str(), modus), 0);
            auto t = zijbestand_lezen(p);
            ASSERT_TRUE(t) << t.error();
            struct stat st {};
            ASSERT_EQ(::stat(p.c_str(), &st), 0);
            // Reading removes the rights of group and others but adds none for the owner: 0640
            // becomes 0600, while 0400 stays 0400.
            EXPECT_EQ(st.st_mode & 0777, modus & 0700) << naam << " " << std::oct << modus;
        }
    }
    // Through the readers of the start.
    std::ofstream(gegevens / "verbinding.json") << link;
    ::chmod((gegevens / "verbinding.json").c_str(), 0644);
    ASSERT_TRUE(config_lezen_streng(gegevens.string()));
    struct stat st {};
    ASSERT_EQ(::stat((gegevens / "verbinding.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    database_json(R"({"pad":"/elders/zaak.sqlite"})");
    ::chmod((gegevens / "database.json").c_str(), 0664);
    EXPECT_EQ(databasepad_bepalen(gegevens.string(), dbmap.string()).first, "/elders/zaak.sqlite");
    ASSERT_EQ(::stat((gegevens / "database.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A token left in verbinding.json by an older version moves into the credential store at the
// first start that reads it; the link still finds it there.
TEST_F(VerbindingTest, OudTokenGaatNaarDeSleutelbos) {
    // Uses another letter than the fingerprint of 64 a's, so the text search below can only hit
    // the token.
    const std::string token(64, 'c');
    std::ofstream(gegevens / "verbinding.json")
        << R"({"modus":"werkplek","hoofd":{"adres":"10.0.0.2:47123","naam":"KANTOOR","fp":")" << std::string(64, 'a')
        << R"(","token":")" << token << R"(","relay":"123456789"},"taal":"de"})";
    PlatformStaat s;
    s.sleutelbos = bos;
    s.gegevensmap = gegevens.string();
    auto gelezen = config_lezen_streng(s.gegevensmap);
    // Two layers to check, the result of reading and the optional config within it, before the
    // double dereference below.
    ASSERT_TRUE(gelezen && *gelezen);
    s.config = **gelezen;
    ASSERT_TRUE(oud_token_verplaatsen(s));

    std::ifstream in(gegevens / "verbinding.json");
    const std::string tekst((std::istreambuf_iterator<char>(in)), {});
    // Searches the raw text instead of the parsed config, so the token would be found under
    // whatever key it was left.
    EXPECT_EQ(tekst.find(token), std::string::npos) << tekst;
    auto weer = config_lezen_streng(s.gegevensmap);
    ASSERT_TRUE(weer && *weer);
    // Refers into weer, which therefore has to outlive the checks below.
    const HoofdCfg& h = *(**weer).hoofd;
    EXPECT_EQ(h.token, "");
    EXPECT_EQ(h.adres, "10.0.0.2:47123");
    EXPECT_EQ(h.relay, "123456789");
    EXPECT_EQ((**weer).taal, "de");
    // The link in the file now has an empty token, so the value can only come from the credential
    // store.
    EXPECT_EQ(werkplek_token_lezen(bos, h).value(), token);
    EXPECT_EQ(s.config.hoofd->token, "") << "the state reads it where it rests too";
    EXPECT_EQ(werkplek_token_lezen(bos, *s.config.hoofd).value(), token);

    // Nothing to move: the file stays as it is.
    const auto voor = fs::last_write_time(gegevens / "verbinding.json");
    ASSERT_TRUE(oud_token_verplaatsen(s));
    EXPECT_EQ(fs::last_write_time(gegevens / "verbinding.json"), voor);
}
