/*
 * Makes real backups of real SQLite files and checks the copy, its name, the pruning of old ones,
 * the record in backup.json, the rounds of the background loop and the backup at closing. Where
 * time matters it is passed in: a function with a fixed local time, or a BackupKlok whose clocks
 * the test moves itself, so an interval of an hour takes no real hour. The stop flag is shared by
 * the whole process and closing sets it, so tests that rely on its value clear it first. The
 * closing tests put a recording zenity on PATH to see what the user would be shown.
 */
#include "backup/backup_maken.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "backup_hulp.h"
#include "gereedschap.h"
#include "platform/proces.h"
#include "kern/taal.h"
#include "vz/versie.h"

using namespace vz;
using namespace vzt;
using namespace std::chrono;

namespace {

// Writes the text directly, past the checks of a save, so a test can also use values that a save
// refuses, such as aantal 0.
void instellingen(const BackupOmgeving& o, const std::string& json) { schrijf(o.gegevens / "backup.json", json); }


TEST(BackupMaken, GecontroleerdeKopieEnLaatste) {
    BackupOmgeving o;
    auto u = met_taal(NL, [&] { return backup_maken(o.map(), o.pad(), [] { return om(2026, 3, 5, 9, 30); }); });
    ASSERT_TRUE(u.gemaakt) << u.gemaakt.error();
    // The name is built from the stem of the database, the kind, the local date and time (09:30
    // becomes 0930) and the program version.
    const fs::path verwacht = o.backups / ("veldorix.backup-2026-03-05-0930-" + std::string(PROGRAMMA_VERSIE) + ".sqlite");
    EXPECT_EQ(u.gemaakt->pad, verwacht);
    EXPECT_EQ(pragma(verwacht, "PRAGMA integrity_check"), "ok");
    // 39 is the structure version of a newly made database. Other tests here repeat the number, so
    // they have to change together.
    EXPECT_EQ(pragma(verwacht, "PRAGMA user_version"), "39");
    // Exactly one name: neither a temporary copy nor a journal file may stay beside the backup.
    EXPECT_EQ(namen_in(o.backups), (std::vector<std::string>{verwacht.filename().string()}));
    auto s = backup_instellingen_lezen(o.map());
    ASSERT_TRUE(s.laatste);
    EXPECT_EQ(s.laatste->tijd, "2026-03-05 09:30:00");
    EXPECT_EQ(s.laatste->bestand, verwacht.string());
    EXPECT_EQ(s.laatste->fout, "");
    EXPECT_FALSE(s.laatste->gemeld);
}

TEST(BackupMaken, DebiansSqlite3KeurtDeKopieGoed) {
    VZ_PROGRAMMA_VEREIST("sqlite3");
    BackupOmgeving o;
    auto u = backup_maken(o.map(), o.pad());
    ASSERT_TRUE(u.gemaakt) << u.gemaakt.error();
    auto r = programma_uitvoeren(
        {"sqlite3", "-readonly", u.gemaakt->pad.string(), "PRAGMA integrity_check; PRAGMA user_version;"});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->code, 0);
    EXPECT_EQ(r->uitvoer, "ok\n39\n");
}

TEST(BackupMaken, OntbrekendeDatabase) {
    BackupOmgeving o(false);
    auto r = met_taal(NL, [&] { return backup_nu_maken(o.map(), o.pad()); });
    EXPECT_EQ(fouttekst(r), "Backup in " + o.backups.string() + " mislukt: unable to open database file");
    auto s = backup_instellingen_lezen(o.map());
    // A failed attempt is recorded too, with an empty bestand and the same text the caller got.
    ASSERT_TRUE(s.laatste);
    EXPECT_EQ(s.laatste->bestand, "");
    EXPECT_EQ(s.laatste->fout, fouttekst(r));
    EXPECT_TRUE(namen_in(o.backups).empty()) << "a failed attempt leaves no file";
}

TEST(BackupMaken, OpruimenHoudtAantalEnLaatOverigeStaan) {
    struct Geval {
        const char* naam;
        std::string json;
        std::size_t blijven;  // backups of kind "backup" of this database afterwards
    };
    const std::vector<Geval> gevallen = {
        {"aantal 1", R"({"aan": true, "map": "", "aantal": 1})", 1},
        {"aantal 0 acts as 1", R"({"aan": true, "map": "", "aantal": 0})", 1},
        {"aantal 3", R"({"aan": true, "map": "", "aantal": 3})", 3},
    };
    // Names that pruning must leave alone, each differing in one respect or more: counter 1, a
    // version of two parts, a month without its zero, a stem in capitals, another kind, another
    // database and a name of the user's own.
    const std::vector<std::string> nooit = {
        "veldorix.backup-2026-03-05-0930-1-V2027.1.6.sqlite",
        "veldorix.backup-2026-03-05-0930-V2027.1.sqlite",
        "veldorix.backup-2026-3-05-0930-V2027.1.6.sqlite",
        "VELDORIX.backup-2026-03-05-0930-V2027.1.6.sqlite",
        "veldorix.voor-terugzetten-2026-03-01-0930-V2027.1.6.sqlite",
        "ander.backup-2026-03-01-0930-V2027.1.6.sqlite",
        "mijn-eigen-bestand.sqlite",
    };
    for (const auto& g : gevallen) {
        BackupOmgeving o;
        instellingen(o, g.json);
        // The content is a single "x", so these files can only be judged by their names.
        for (const auto& n : nooit) schrijf(o.backups / n, "x");
        // Older backups, one of an older program version.
        schrijf(o.backups / "veldorix.backup-2026-03-01-0930-V2026.1.1.sqlite", "x");
        // Two backups of the same minute, the second with counter 2. With the one above and the
        // new one there are four that count, hence 4 - blijven removed: three when one may stay,
        // one when three may stay.
        schrijf(o.backups / "veldorix.backup-2026-03-02-0930-V2027.1.6.sqlite", "x");
        schrijf(o.backups / "veldorix.backup-2026-03-02-0930-2-V2027.1.6.sqlite", "x");
        auto u = backup_maken(o.map(), o.pad(), [] { return om(2026, 3, 5, 10, 0); });
        ASSERT_TRUE(u.gemaakt) << g.naam;
        auto lijst = backups_in_map(o.backups, "veldorix", {"backup"});
        ASSERT_EQ(lijst.size(), g.blijven) << g.naam;
        // The list runs from new to old, so the backup just made comes first.
        EXPECT_EQ(lijst[0].pad, u.gemaakt->pad) << g.naam;
        EXPECT_EQ(u.gemaakt->verwijderd.size(), 4 - g.blijven) << g.naam;
        EXPECT_EQ(u.instellingen.laatste->opgeruimd, 4 - g.blijven) << g.naam;
        for (const auto& n : nooit) EXPECT_TRUE(fs::exists(o.backups / n)) << g.naam << ": " << n;
        if (g.blijven == 3) {
            // The oldest goes first, even though it carries a different program version.
            EXPECT_FALSE(fs::exists(o.backups / "veldorix.backup-2026-03-01-0930-V2026.1.1.sqlite"));
        }
    }
}

TEST(BackupMaken, KlokTeruggezetVerwijdertDeNieuweBackupNiet) {
    BackupOmgeving o;
    instellingen(o, R"({"aan": true, "map": "", "aantal": 1})");
    // Dated years after the backup about to be made. With aantal 1, keeping only the newest name
    // would throw away the new backup itself.
    schrijf(o.backups / "veldorix.backup-2031-01-01-0000-V2027.1.6.sqlite", "x");
    auto u = backup_maken(o.map(), o.pad(), [] { return om(2026, 3, 5, 10, 0); });
    ASSERT_TRUE(u.gemaakt);
    EXPECT_TRUE(fs::exists(u.gemaakt->pad));
    EXPECT_EQ(u.instellingen.laatste->bestand, u.gemaakt->pad.string());
}

TEST(BackupMaken, RestantVanEenAfgebrokenKopieVerdwijnt) {
    BackupOmgeving o;
    // The ending ".bezig.sqlite" marks an unfinished copy. The next backup clears those of its own
    // database and leaves those of another.
    const fs::path restant = o.backups / "veldorix.backup-2026-01-01-0000-V2027.1.6.bezig.sqlite";
    const fs::path vreemd = o.backups / "ander.backup-2026-01-01-0000-V2027.1.6.bezig.sqlite";
    schrijf(restant, std::string(4096, 'x'));
    schrijf(vreemd, "x");
    ASSERT_TRUE(backup_maken(o.map(), o.pad()).gemaakt);
    EXPECT_FALSE(fs::exists(restant));
    EXPECT_TRUE(fs::exists(vreemd));
}

TEST(BackupMaken, KopieControleWeigertAndereVersieEnKapotBestand) {
    BackupOmgeving o;
    // The second argument is the structure version the copy must have, so the same sound file
    // passes with 39 and fails with 38.
    EXPECT_TRUE(backup_kopie_controleren(o.db, 39));
    EXPECT_EQ(fouttekst(met_taal(NL, [&] { return backup_kopie_controleren(o.db, 38); })),
              "de kopie heeft structuurversie 39, verwacht 38");
    // Two pages' worth of the letter r has no SQLite header, so the file is refused whatever
    // version is expected.
    schrijf(o.basis / "rommel.sqlite", std::string(8192, 'r'));
    EXPECT_FALSE(backup_kopie_controleren(o.basis / "rommel.sqlite", 0));
}

TEST(BackupMaken, TussendoorNodig) {
    const auto nu = om(2026, 3, 5, 12, 0);
    struct Geval {
        std::uint32_t uren;
        std::optional<LokaleTijd> nieuwste;
        std::optional<seconds> sinds;
        bool nodig;
    };
    // The limit itself counts as due: 24 hours is, 23:59 isn't. A newest backup up to two hours in
    // the future still counts as recent; at three hours it no longer holds a backup back, and then
    // the elapsed time in sinds decides, as it does when there is no backup at all. Zero hours
    // means never due, even after 1000 hours.
    const std::vector<Geval> gevallen = {
        {24, nu - hours(23) - minutes(59), {}, false},
        {24, nu - hours(24), {}, true},
        {24, nu + hours(1), {}, false},
        {24, nu + hours(2), {}, false},
        {24, nu + hours(3), {}, true},
        {24, nu + hours(3), hours(1), false},
        {24, nu + hours(3), hours(24), true},
        {1, {}, {}, true},
        {1, {}, minutes(59), false},
        {0, {}, {}, false},
        {0, nu - hours(1000), {}, false},
        {168, nu - hours(167), {}, false},
    };
    for (std::size_t i = 0; i < gevallen.size(); ++i) {
        const auto& g = gevallen[i];
        EXPECT_EQ(tussendoor_nodig(g.uren, g.nieuwste, g.sinds, nu), g.nodig) << "case " << i;
    }
}

TEST(BackupMaken, DraadWachtNaEenMisluktePogingEnMeldtDeEersteFout) {
    BackupOmgeving o;
    instellingen(o, R"({"aan": true, "map": "", "aantal": 5, "tussendoor": 1})");
    LokaleTijd lokaal = om(2026, 3, 5, 9, 0);
    steady_clock::time_point mono{};
    BackupKlok klok;
    klok.lokaal = [&] { return lokaal; };
    klok.monotoon = [&] { return mono; };
    // Moves both clocks by the same amount, as in normal running where nobody sets the time.
    auto verder = [&](seconds s) {
        lokaal += s;
        mono += s;
    };
    BackupDraadStaat st;
    const fs::path weg = o.basis / "weg.sqlite";

    // There is no backup yet and no earlier attempt, so the first round makes one at once.
    auto eerste = backup_draad_ronde(st, o.map(), o.pad(), klok);
    ASSERT_TRUE(eerste);
    EXPECT_EQ((*eerste)["fout"], "");
    EXPECT_EQ((*eerste)["melden"], false);
    verder(minutes(59));
    EXPECT_FALSE(backup_draad_ronde(st, o.map(), o.pad(), klok)) << "59 minutes: not due";

    // Moving the database away makes the next copy fail; moving it back later lets it succeed
    // again.
    fs::rename(o.db, weg);
    // Together with the 59 minutes this is exactly the interval of one hour, so the round is due.
    verder(minutes(1));
    auto fout1 = backup_draad_ronde(st, o.map(), o.pad(), klok);
    ASSERT_TRUE(fout1);
    EXPECT_NE((*fout1)["fout"], "");
    EXPECT_EQ((*fout1)["bestand"], "");
    EXPECT_EQ((*fout1)["melden"], true) << "first failure of a series";
    verder(seconds(3599));
    // The newest backup is 1:59:59 old by now, so its age alone would call for a new one. It is
    // the wait after the failed attempt that holds the round back.
    EXPECT_FALSE(backup_draad_ronde(st, o.map(), o.pad(), klok)) << "3599 s after a failure";
    verder(seconds(1));
    auto fout2 = backup_draad_ronde(st, o.map(), o.pad(), klok);
    ASSERT_TRUE(fout2);
    // Only the first failure of a series asks for a message, so a lasting problem doesn't bother
    // the user every hour.
    EXPECT_EQ((*fout2)["melden"], false) << "a failure after a failure";

    fs::rename(weg, o.db);
    verder(seconds(3600));
    auto goed = backup_draad_ronde(st, o.map(), o.pad(), klok);
    ASSERT_TRUE(goed);
    EXPECT_EQ((*goed)["fout"], "");
    EXPECT_EQ((*goed)["melden"], false);

    fs::rename(o.db, weg);
    verder(seconds(3600));
    auto fout3 = backup_draad_ronde(st, o.map(), o.pad(), klok);
    ASSERT_TRUE(fout3);
    EXPECT_EQ((*fout3)["melden"], true) << "after a success the next failure is reported again";
}

TEST(BackupMaken, DraadStoptOpDeVlag) {
    BackupOmgeving o;
    instellingen(o, R"({"aan": true, "map": "", "aantal": 5, "tussendoor": 0})");
    int slapen = 0;
    BackupKlok klok;
    // Takes the place of the real sleep, so the loop runs without delay. The third call sets the
    // flag, which is the only thing that ends the loop in this test.
    klok.slapen = [&](seconds s) {
        EXPECT_EQ(s, seconds(300));
        if (++slapen == 3) backup_stopvlag() = true;
    };
    // An earlier test in the same process may have left the flag set, and the loop would then stop
    // too early.
    backup_stopvlag() = false;
    backup_draad(o.map(), o.pad(), nullptr, klok);
    // No fourth sleep: the flag is noticed before the loop would wait again.
    EXPECT_EQ(slapen, 3);
    EXPECT_FALSE(fs::exists(o.backups)) << "interval 0: no backup in between";
}

TEST(BackupMaken, AfsluitenMetFoutToontWaarschuwingEnMarkeertGemeld) {
    // Without a database the backup at closing has to fail, which is what brings up the warning.
    BackupOmgeving o(false);
    OpnemendeZenity z(o.basis, true);
    backup_stopvlag() = false;
    met_taal(NL, [&] { backup_bij_afsluiten(o.map(), o.pad()); });
    // Closing also sets the flag that the background loop stops on.
    EXPECT_TRUE(backup_stopvlag());
    auto s = backup_instellingen_lezen(o.map());
    ASSERT_TRUE(s.laatste);
    EXPECT_TRUE(s.laatste->gemeld);
    const std::string log = lees(z.log);
    EXPECT_NE(log.find("--warning\n"), std::string::npos) << log;
    EXPECT_NE(log.find("--title=VELDORIX ZEV · backup\n"), std::string::npos) << log;
    // The recorder writes a line "--" after each argument, so the closing "--" in this text shows
    // that the message ends there.
    EXPECT_NE(log.find("--text=" + s.laatste->fout + "\n\nDe backup staat ingesteld in Instellingen → Backup.\n--"),
              std::string::npos)
        << log;
    EXPECT_EQ(s.laatste->fout.rfind("Backup in ", 0), 0u);
}

TEST(BackupMaken, AfsluitenZonderSchermOfUitgezet) {
    {
        // The backup fails here as well, but without a display there is nowhere to show it.
        BackupOmgeving o(false);
        OpnemendeZenity z(o.basis, false);
        backup_bij_afsluiten(o.map(), o.pad());
        auto s = backup_instellingen_lezen(o.map());
        ASSERT_TRUE(s.laatste);
        EXPECT_FALSE(s.laatste->gemeld) << "not shown: the screen reports it at the next start";
        EXPECT_FALSE(fs::exists(z.log));
    }
    {
        BackupOmgeving o;
        OpnemendeZenity z(o.basis, true);
        // Switched off means no attempt at all, so there is no folder and no laatste either.
        instellingen(o, R"({"aan": false, "map": "", "aantal": 5})");
        backup_bij_afsluiten(o.map(), o.pad());
        EXPECT_FALSE(fs::exists(o.backups));
        EXPECT_FALSE(backup_instellingen_lezen(o.map()).laatste);
    }
    {
        // Without backup.json the defaults apply, and those have the backup switched on.
        BackupOmgeving o;
        OpnemendeZenity z(o.basis, true);
        backup_bij_afsluiten(o.map(), o.pad());
        EXPECT_EQ(backups_in_map(o.backups, "veldorix", {"backup"}).size(), 1u);
        EXPECT_FALSE(fs::exists(z.log)) << "a success shows nothing";
    }
}

// Sets or clears the immutable flag of a file (not even root can remove it then).
bool onveranderlijk(const fs::path& p, bool aan) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int vlaggen = 0;
    // Reads the present flags first, so that only the immutable bit changes and the others are
    // written back as they were. If reading fails, nothing is written and the result is false.
    bool gelukt = ::ioctl(fd, FS_IOC_GETFLAGS, &vlaggen) == 0;
    vlaggen = aan ? (vlaggen | FS_IMMUTABLE_FL) : (vlaggen & ~FS_IMMUTABLE_FL);
    gelukt = gelukt && ::ioctl(fd, FS_IOC_SETFLAGS, &vlaggen) == 0;
    ::close(fd);
    return gelukt;
}

TEST(BackupMaken, AfsluitenNaOpruimfoutToontDeOpruimmelding) {
    BackupOmgeving o;
    OpnemendeZenity z(o.basis, true);
    instellingen(o, R"({"aan": true, "map": "", "aantal": 1})");
    // With aantal 1 this old backup has to go, and the immutable flag prevents exactly that.
    const fs::path oud = o.backups / "veldorix.backup-2020-01-01-0000-V2027.1.6.sqlite";
    schrijf(oud, "x");
    if (!onveranderlijk(oud, true)) GTEST_SKIP() << "this file system has no immutable flag for us";
    met_taal(NL, [&] { backup_bij_afsluiten(o.map(), o.pad()); });
    // Comes before the checks, because a failing ASSERT leaves the test at once. With the flag
    // still set, the destructor of BackupOmgeving couldn't remove the folder.
    onveranderlijk(oud, false);
    auto s = backup_instellingen_lezen(o.map());
    ASSERT_TRUE(s.laatste);
    // The backup itself succeeded, so bestand is filled although fout holds a text as well. Code
    // that looks only at fout would take this for a failed backup.
    EXPECT_NE(s.laatste->bestand, "");
    EXPECT_EQ(s.laatste->fout.rfind("Backup gelukt, maar oude backups konden niet weg: " + oud.string() + ": ", 0), 0u)
        << s.laatste->fout;
    EXPECT_TRUE(s.laatste->gemeld);
    EXPECT_NE(lees(z.log).find("--text=Backup gelukt, maar oude backups konden niet weg: "), std::string::npos);
}

// Kills a process that makes backups over and over at random moments: a final name never
// holds an unchecked copy, backup.json always parses, and the next backup leaves no
// temporary copy behind.
TEST(BackupMaken, DoodgeschotenKopieLaatNietsHalfsAchter) {
    BackupOmgeving o;
    instellingen(o, R"({"aan": true, "map": "", "aantal": 3})");
    // The fixed seed gives the same waits on each run; where in the copy the kill lands still
    // depends on the speed of the machine.
    std::mt19937 toeval(60);
    // In microseconds, so a child lives for at most about 0.15 second.
    std::uniform_int_distribution<int> wacht_us(0, 150000);
    for (int ronde = 0; ronde < 200; ++ronde) {
        pid_t kind = ::fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            // The child never leaves this loop by itself, so it doesn't get to run the rest of the
            // test or the cleanup of the shared folder.
            for (;;) (void)backup_maken(o.map(), o.pad());
        }
        ::usleep(static_cast<useconds_t>(wacht_us(toeval)));
        ::kill(kind, SIGKILL);
        // Waiting for the child makes sure it is gone before the folder is examined, and leaves no
        // zombie after each of the 200 rounds.
        int status = 0;
        ::waitpid(kind, &status, 0);
        // Lists only finished names. A leftover temporary copy is allowed at this point and is
        // dealt with after the rounds.
        for (const auto& b : backups_in_map(o.backups, "veldorix", {"backup"}))
            ASSERT_EQ(pragma(b.pad, "PRAGMA quick_check"), "ok") << "round " << ronde << ": " << b.pad;
        // A child killed early may not have written the file yet, so its absence is fine but a
        // half-written one isn't.
        if (fs::exists(o.gegevens / "backup.json")) {
            ASSERT_TRUE(instellingen_uit_tekst(lees(o.gegevens / "backup.json"))) << "round " << ronde;
        }
    }
    // One undisturbed backup, which has to clear away what the killed children left.
    ASSERT_TRUE(backup_maken(o.map(), o.pad()).gemaakt);
    for (const auto& n : namen_in(o.backups)) EXPECT_FALSE(n.ends_with(".bezig.sqlite")) << n;
    const auto over = backups_in_map(o.backups, "veldorix", {"backup"}).size();
    // One more than `aantal` when the new backup took a freed name that sorts behind the
    // others of its minute: the backup just made is never pruned.
    EXPECT_TRUE(over >= 1 && over <= 4) << over;
}

}  // namespace
