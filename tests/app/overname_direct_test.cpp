// The takeover commands of the program: the target's name, import_start with its one job at a
// time and its events, and the command line "--importeer" of the real program.
#include "app/overname_direct.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include <csignal>

#include <gtest/gtest.h>

#include "app/appstaat.h"
#include "app/registratie.h"
#include "gereedschap.h"
#include "kern/dispatcher.h"
#include "overname/nieuw.h"
#include "platform/route.h"

namespace fs = std::filesystem;
using namespace vz;
using namespace std::chrono_literals;

namespace {

// tm counts years from 1900 and months from 0, so 2026 and 12 go in as 126 and 11. The fields are
// read as local time.
std::chrono::system_clock::time_point lokaal(int jaar, int maand, int dag, int uur, int min, int sec) {
    std::tm t{};
    t.tm_year = jaar - 1900;
    t.tm_mon = maand - 1;
    t.tm_mday = dag;
    t.tm_hour = uur;
    t.tm_min = min;
    t.tm_sec = sec;
    // A negative value makes mktime work out itself whether summer time holds on that date; with 0
    // a summer date could come out an hour off.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// Stands in for the window and keeps the import events in order of arrival. They come in while the
// test's own thread goes on, so m guards lijst and cv wakes einde().
struct Gebeurtenissen : Toepassing {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Json> lijst;
    void gebeurtenis_sturen(const std::string& naam, const Json& inhoud) override {
        // Other events must stay out: einde() takes the last entry for the job's state.
        if (naam != "import") return;
        std::lock_guard l(m);
        lijst.push_back(inhoud);
        cv.notify_all();
    }
    void herstarten() override {}
    void titel_zetten(const std::string&) override {}
    // Waits for the job's last event ("klaar" or "fout").
    Json einde() {
        std::unique_lock l(m);
        cv.wait_for(l, 60s, [&] { return !lijst.empty() && lijst.back()["soort"] != "voortgang"; });
        // After 60 seconds without an end this gives the latest progress event, or null if nothing
        // came, so the caller's comparison fails instead of the test hanging.
        return lijst.empty() ? Json() : lijst.back();
    }
};

struct Map {
    fs::path pad;
    Map() {
        // mkdtemp writes the chosen name over the X's, so it needs a string it may change.
        std::string s = "/tmp/vz-overnamedirect-XXXXXX";
        pad = ::mkdtemp(s.data());
    }
    ~Map() { fs::remove_all(pad); }
};

}  // namespace

TEST(ImportDoel, TimeAndSafeStemOfTheSource) {
    const auto t = lokaal(2026, 12, 16, 17, 58, 0);
    // Only the last extension goes (.tar stays), and a name that merely starts with a dot has
    // none. Brackets, dots and Ü are kept, while parentheses and # each become an underscore. Of
    // 90 letters 80 remain, and a path without a file name leaves the stem empty.
    struct Geval {
        std::string bron, naam;
    } gevallen[] = {
        {"/x/Backup 12-3.zip", "2026-12-16 175800 Backup 12-3.sqlite"},
        {"/x/Backup (oud) #2.zip", "2026-12-16 175800 Backup _oud_ _2.sqlite"},
        {"/x/Überweisung [31.2.QZ].tar.gz", "2026-12-16 175800 Überweisung [31.2.QZ].tar.sqlite"},
        {"/x/.verborgen", "2026-12-16 175800 .verborgen.sqlite"},
        {"/x/" + std::string(90, 'a') + ".zip", "2026-12-16 175800 " + std::string(80, 'a') + ".sqlite"},
        {"/x/", "2026-12-16 175800 .sqlite"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(import_doelnaam(g.bron, t), g.naam) << g.bron;
    // The limit counts characters, not bytes: a€b alone is already five bytes in UTF-8, yet the
    // result reaches the c. The euro sign's three bytes give one underscore.
    EXPECT_EQ(naam_veilig_beperkt("a€b/c\\d", 5), "a_b_c");
}

// Runs the direct commands without a window: r holds them, staat carries the mode and the
// database, and toepassing catches the events.
class ImportStart : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the folder goes after the fixture has let go of staat
    // and the database opened in it.
    Map map;
    ArmRegister arms;
    Diensten diensten;
    OpstartHaken haken;
    DirectRegister r;
    std::shared_ptr<AppStaat> staat = std::make_shared<AppStaat>();
    Gebeurtenissen toepassing;

    void SetUp() override {
        alle_arms_registreren(arms);
        // Sends a call straight to the registered arms in this process. The lambda keeps a pointer
        // to the fixture, because arms and diensten live there.
        staat->lokale_weg = [this](DatabaseStaat& db, const Aanroeper& wie, std::string_view naam, const Json& args) {
            return opdracht_uitvoeren(arms, diensten, db, wie, naam, args);
        };
        registreer_direct_overname(r, haken);
        staat->modus = "alleen";
        staat->aanroeper = {"0123456789abcdef", "zoz op KANTOOR"};
    }
    // doe() hands staat out as a shared pointer, so it can outlive the fixture; emptying the
    // function drops the pointer to the fixture with it.
    void TearDown() override { staat->lokale_weg = nullptr; }
    void database_openen() {
        const std::string pad = (map.pad / "data" / "veldorix.sqlite").string();
        fs::create_directories(map.pad / "data");
        // This r is the result of making the file and hides the command register r inside this
        // method.
        auto r = database_nieuw_maken(pad);
        ASSERT_TRUE(r) << r.error();
        auto db = Db::openen(pad);
        ASSERT_TRUE(db);
        db->schema_vergrendelen();
        staat->database = std::make_shared<DatabaseStaat>(pad, std::move(*db));
    }
    // Turns a command that answers through a callback into a plain call. An unregistered name and
    // an answer that takes over 30 seconds both come back as a failure, with a text of their own.
    Uitkomst<Json> doe(const std::string& naam, const Json& args) {
        std::promise<Uitkomst<Json>> p;
        auto f = p.get_future();
        // A promise can only be moved, and a lambda holding it directly could not be copied. The
        // shared pointer solves that and keeps the promise alive for an answer that comes after
        // the wait was given up. The future taken above stays tied to it through the move.
        auto gedeeld = std::make_shared<std::promise<Uitkomst<Json>>>(std::move(p));
        if (!r.uitvoeren(naam, args, staat, &toepassing, [gedeeld](Uitkomst<Json> u) { gedeeld->set_value(std::move(u)); }))
            return fout("onbekend");
        if (f.wait_for(30s) != std::future_status::ready) return fout("geen antwoord");
        return f.get();
    }
};

TEST_F(ImportStart, RefusedOnAWorkstationAndWithoutADatabase) {
    staat->modus = "werkplek";
    auto a = doe("import_start", {{"pad", "/x.zip"}, {"taal", "en"}});
    ASSERT_FALSE(a);
    // No database is open here either, so this text also shows that the workstation check comes
    // first.
    EXPECT_EQ(a.error(), "Importing data is only possible on the computer that holds the data (not on a workstation).");
    staat->modus = "alleen";
    a = doe("import_start", {{"pad", "/x.zip"}});
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "Er is nu geen database geopend.");
    // Without pad, and still without a database: only the refusal counts here, not its text.
    a = doe("import_start", Json::object());
    ASSERT_FALSE(a);
}

TEST_F(ImportStart, OneJobAtATimeEndingInOneFoutEvent) {
    database_openen();
    // A named pipe as the source holds the job until the test writes to it.
    const std::string bron = (map.pad / "bron.zip").string();
    ASSERT_EQ(::mkfifo(bron.c_str(), 0600), 0);
    // The answer arrives while the job still hangs on the pipe, so a start reports its target path
    // before the work is done.
    auto a = doe("import_start", {{"pad", bron}, {"taal", "de"}});
    ASSERT_TRUE(a) << a.error();
    const std::string doel = a->get<std::string>();
    // The target goes into an import folder beside the open database, not beside the source.
    EXPECT_EQ(fs::path(doel).parent_path(), map.pad / "data" / "import");
    EXPECT_TRUE(doel.ends_with(" bron.sqlite")) << doel;

    auto tweede = doe("import_start", {{"pad", bron}});
    ASSERT_FALSE(tweede);
    EXPECT_EQ(tweede.error(), "Er worden al gegevens overgenomen.");

    // Every reader of the pipe gets a few bytes that are no backup. A reader may close between
    // the open and the write: that must fail the write, not end the test program.
    ::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> stop{false};
    std::thread schrijver([&] {
        while (!stop) {
            // With O_NONBLOCK, opening a pipe that has no reader fails at once. A blocking open
            // could hang here after the job ended, and the join below would never return.
            int fd = ::open(bron.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                (void)!::write(fd, "xyz", 3);
                ::close(fd);
            }
            std::this_thread::sleep_for(5ms);
        }
    });
    Json einde = toepassing.einde();
    stop = true;
    schrijver.join();
    // The language is that of the accepted start (de); the refused second request, which gave
    // none, did not change it.
    EXPECT_EQ(einde, (Json{{"soort", "fout"}, {"fout", "Diese Datei wird nicht als VELDORIX-Sicherung oder -Datenbank erkannt."}}));
    {
        std::lock_guard l(toepassing.m);
        int eindes = 0;
        // Each comparison adds 0 or 1, so eindes counts the events that are not progress.
        for (const auto& e : toepassing.lijst) eindes += e["soort"] != "voortgang";
        EXPECT_EQ(eindes, 1);
    }
    EXPECT_FALSE(fs::exists(doel));

    // The mark is cleared: a new start is accepted at once.
    fs::remove(bron);
    // An ordinary empty file takes the pipe's place: the writer thread has ended, and a job
    // opening the pipe would wait for a writer.
    std::ofstream(bron) << "";
    // The last event need not mean that the mark is already gone, so a refused start is tried
    // again. The outer a keeps the latest answer for the check below.
    vz::test::afwachten([&] {
        a = doe("import_start", {{"pad", bron}});
        return static_cast<bool>(a);
    });
    ASSERT_TRUE(a) << a.error();
    toepassing.lijst.clear();
    EXPECT_EQ(toepassing.einde()["soort"], "fout");
}

TEST(ImporteerOpdrachtregel, TheRealProgramPrintsProgressAndTheReport) {
    VZ_PROGRAMMA_VEREIST("/usr/bin/python3");
    VZ_PROGRAMMA_VEREIST("zip");
    Map m;
    const fs::path bron = m.pad / "bron.zip";
    // The byte e9 is é in Latin-1 and not valid UTF-8 on its own. The temporary stream closes at
    // the end of the statement, so zip finds the whole file.
    std::ofstream(m.pad / "db.dmp", std::ios::binary)
        << "-- MySQL dump 10.13\nCREATE TABLE `klanten` (`KlantID` int, `Naam` varchar(20));\n"
           "INSERT INTO `klanten` VALUES (1,'caf\xe9');\n";
    // Zipping from inside the folder stores db.dmp without a path.
    ASSERT_EQ(std::system(("cd '" + m.pad.string() + "' && zip -q bron.zip db.dmp").c_str()), 0);
    // Returns the wait status of system(), to be unpacked with WIFEXITED and WEXITSTATUS. Each run
    // overwrites uit and fout, so lees() shows the latest run only.
    auto draai = [&](const std::string& doel) {
        return std::system(("'" VZ_PROGRAMMA "' --importeer '" + bron.string() + "' '" + doel + "' >'" +
                            (m.pad / "uit").string() + "' 2>'" + (m.pad / "fout").string() + "'")
                               .c_str());
    };
    auto lees = [&](const char* naam) {
        std::ifstream in(m.pad / naam, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string doel = (m.pad / "doel.sqlite").string();
    int rc = draai(doel);
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0) << lees("fout");
    // Progress goes to standard error, which leaves standard output to the report. The number is
    // padded to three places: a blank before 42, none before 100.
    EXPECT_NE(lees("fout").find(" 42% Nieuwe database maken\n"), std::string::npos) << lees("fout");
    EXPECT_NE(lees("fout").find("100% "), std::string::npos);
    // Python reads it; written back with sorted keys and two blanks it is the same text.
    const std::string py = "import json,sys; t=open(sys.argv[1],encoding='utf-8').read(); d=json.loads(t); "
                           "assert d['bron']['soort']=='JW' and d['nieuwsteVersie']=='32.1.1.1.QZ'; "
                           "assert json.dumps(d,indent=2,sort_keys=True,ensure_ascii=False)+'\\n'==t";
    // The script stands in double quotes for the shell, so it may hold none itself. The shell
    // leaves the backslash before n alone, and Python reads it as a line end. A failed assert
    // gives a non-zero status.
    EXPECT_EQ(std::system(("/usr/bin/python3 -c \"" + py + "\" '" + (m.pad / "uit").string() + "'").c_str()), 0)
        << lees("uit").substr(0, 400);
    EXPECT_FALSE(fs::exists(m.pad / "doel.bezig"));

    // An existing target is refused and left alone.
    const auto grootte = fs::file_size(doel);
    rc = draai(doel);
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    // The whole text is compared: the refusal comes before any progress line.
    EXPECT_EQ(lees("fout"), "FOUT: " + doel + " bestaat al.\n");
    EXPECT_EQ(lees("uit"), "");
    EXPECT_EQ(fs::file_size(doel), grootte);

    // A failure: nothing on standard output, no target left.
    std::ofstream(bron, std::ios::binary) << "geen backup";
    rc = draai((m.pad / "ander.sqlite").string());
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    EXPECT_EQ(lees("fout"), "FOUT: Dit bestand herken ik niet als VELDORIX-backup of -database.\n");
    EXPECT_EQ(lees("uit"), "");
    EXPECT_FALSE(fs::exists(m.pad / "ander.sqlite"));
}

// The file choice goes through the desktop's dialog: its title and filters in the request's
// language, the chosen path as the answer, and null when the dialog is cancelled.
TEST_F(ImportStart, KiesBestandVraagtDeDialoog) {
    fs::create_directories(map.pad / "bin");
    const fs::path log = map.pad / "zenity.log";
    const fs::path keuze = map.pad / "keuze";
    {
        std::ofstream z(map.pad / "bin" / "zenity");
        z << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log.string() << "'\n"
          << "[ -f '" << keuze.string() << "' ] || exit 1\ncat '" << keuze.string() << "'\n";
    }
    fs::permissions(map.pad / "bin" / "zenity", fs::perms::owner_all);
    // Copied into strings, because a later setenv may invalidate what getenv returned. Afterwards
    // oud_display only tells whether the variable was set.
    const std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* oud_display = std::getenv("DISPLAY");
    const std::string display = oud_display ? oud_display : "";
    ::setenv("PATH", ((map.pad / "bin").string() + ":" + oud_pad).c_str(), 1);
    ::setenv("DISPLAY", ":99", 1);

    std::ofstream(keuze) << "/home/zoz/Documenten/VELDORIX backup [32.1.1.1.QZ].zip\n";
    auto a = doe("import_kies_bestand", {{"taal", "en"}});
    // Read before the second call, which starts the log afresh.
    const std::string gevraagd = fs::exists(log) ? [&] {
        std::ifstream in(log);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }() : std::string();
    fs::remove(keuze);
    auto b = doe("import_kies_bestand", {{"taal", "en"}});

    ::setenv("PATH", oud_pad.c_str(), 1);
    if (oud_display) {
        ::setenv("DISPLAY", display.c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
    // The checks wait until PATH and DISPLAY are restored: a failed ASSERT leaves the test at once
    // and would pass the changed values on to later tests.
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, "/home/zoz/Documenten/VELDORIX backup [32.1.1.1.QZ].zip");
    EXPECT_NE(gevraagd.find("*.zip"), std::string::npos) << gevraagd;
    EXPECT_NE(gevraagd.find("*.sqlite"), std::string::npos) << gevraagd;
    ASSERT_TRUE(b) << b.error();
    // A cancel is a successful answer holding JSON null, not a failure.
    EXPECT_EQ(*b, nullptr) << "a cancelled dialog answers null";
}
