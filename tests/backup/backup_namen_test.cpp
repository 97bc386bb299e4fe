/*
 * Tests backup file names in both directions: names are chosen for a moment in time, and existing
 * names are parsed back into kind, stamp, counter and version. The chosen names are written to a
 * folder of the test's own, and the listing and newest-time functions then read that folder, so
 * the parts must agree on one format. A final test covers the time texts and the name used while a
 * backup is still being made.
 */
#include "backup/backup_namen.h"

#include "backup_hulp.h"
#include "vz/versie.h"

using namespace vz;
using namespace vzt;
using namespace std::chrono;

namespace {

// The stem and kind must match exactly, including case. A missing counter means 1, so a written
// counter starts at 2 and has at most six digits; the version needs exactly three numbers.
TEST(BackupNamen, Herkennen) {
    struct Geval {
        const char* naam;
        bool backup;
        // In rejected rows this 0 is a filler that is not compared.
        std::uint32_t teller;
    };
    const Geval gevallen[] = {
        {"veldorix.backup-2026-03-05-0930-V2027.1.6.sqlite", true, 1},
        {"veldorix.backup-2026-03-05-0930-2-V2027.1.6.sqlite", true, 2},
        {"veldorix.backup-2026-03-05-0930-999999-V2027.1.6.sqlite", true, 999999},
        {"veldorix.backup-2026-03-05-0930-V1.0.0.sqlite", true, 1},
        {"veldorix.backup-2026-03-05-0930-1-V2027.1.6.sqlite", false, 0},
        {"veldorix.backup-2026-03-05-0930-0-V2027.1.6.sqlite", false, 0},
        {"veldorix.backup-2026-03-05-0930-1234567-V2027.1.6.sqlite", false, 0},
        {"veldorix.backup-2026-03-05-0930-V2027.1.sqlite", false, 0},
        {"veldorix.backup-2026-03-05-0930-V2027.1.6.1.sqlite", false, 0},
        {"veldorix.backup-2026-03-05-0930-V2027.1.1234567.sqlite", false, 0},
        {"veldorix.backup-2026-3-05-0930-V2027.1.6.sqlite", false, 0},
        {"veldorix.backup-2026-03-05-0930-V2027.1.6.bezig.sqlite", false, 0},
        {"Veldorix.backup-2026-03-05-0930-V2027.1.6.sqlite", false, 0},
        {"veldorix.voor-terugzetten-2026-03-05-0930-V2027.1.6.sqlite", false, 0},
        {"ander.backup-2026-03-05-0930-V2027.1.6.sqlite", false, 0},
        {"veldorix.backup-2026-03-05-0930-V2027.1.6.sqlite.txt", false, 0},
        {"veldorix.sqlite", false, 0},
    };
    for (const auto& g : gevallen) {
        auto b = backup_naam_herkennen(g.naam, "veldorix", "backup");
        EXPECT_EQ(b.has_value(), g.backup) << g.naam;
        if (b) {
            EXPECT_EQ(b->teller, g.teller) << g.naam;
        }
    }
    // The kind is part of the match: the table refuses this same name when asked for "backup".
    EXPECT_TRUE(backup_naam_herkennen("veldorix.voor-terugzetten-2026-03-05-0930-V2027.1.6.sqlite", "veldorix",
                                      "voor-terugzetten"));
}

TEST(BackupNamen, ZelfdeMinuutKrijgtEenTellerEnNieuwsteEerst) {
    BackupOmgeving o(false);
    fs::create_directories(o.backups);
    const auto t = om(2026, 3, 5, 9, 30);
    std::vector<std::string> namen;
    // Writing the file inside the loop is what makes the next call find the name taken. Without it
    // the same minute would give the same name three times.
    for (int i = 0; i < 3; ++i) {
        fs::path p = backup_naam_kiezen(o.backups, "veldorix", "backup", t);
        namen.push_back(p.filename().string());
        schrijf(p, "x");
    }
    EXPECT_EQ(namen[0], "veldorix.backup-2026-03-05-0930-" + std::string(PROGRAMMA_VERSIE) + ".sqlite");
    EXPECT_EQ(namen[1], "veldorix.backup-2026-03-05-0930-2-" + std::string(PROGRAMMA_VERSIE) + ".sqlite");
    EXPECT_EQ(namen[2], "veldorix.backup-2026-03-05-0930-3-" + std::string(PROGRAMMA_VERSIE) + ".sqlite");
    // Beside them: an older one, a safety copy, a link, a folder and strangers.
    schrijf(o.backups / "veldorix.backup-2026-03-04-2359-V2026.9.9.sqlite", "x");
    // One minute newer than the three backups, so it leads the list once both kinds are asked for.
    schrijf(o.backups / "veldorix.voor-terugzetten-2026-03-05-0931-V2027.1.6.sqlite", "x");
    // The link and the folder carry valid names with later dates than the real backups, so either
    // would head the list if it were counted.
    fs::create_symlink(o.backups / namen[0], o.backups / "veldorix.backup-2026-03-06-0000-V2027.1.6.sqlite");
    fs::create_directories(o.backups / "veldorix.backup-2026-03-07-0000-V2027.1.6.sqlite");
    schrijf(o.backups / "veldorix.backup-2026-03-08-0000-V2027.1.6.bezig.sqlite", "x");
    schrijf(o.backups / "notities.txt", "x");

    auto lijst = backups_in_map(o.backups, "veldorix", {"backup"});
    std::vector<std::string> gezien;
    for (const auto& b : lijst) gezien.push_back(b.pad.filename().string());
    // Within one minute the higher counter is newer: 3, 2, then the name without a counter, then
    // the day before.
    EXPECT_EQ(gezien, (std::vector<std::string>{namen[2], namen[1], namen[0],
                                                "veldorix.backup-2026-03-04-2359-V2026.9.9.sqlite"}));
    auto beide = backups_in_map(o.backups, "veldorix", {"backup", "voor-terugzetten"});
    ASSERT_EQ(beide.size(), 5u);
    EXPECT_EQ(beide[0].soort, "voor-terugzetten");

    // The answer is 09:30 although the safety copy is from 09:31: that kind does not count here.
    EXPECT_EQ(nieuwste_backup_tijd(o.backups, "veldorix"), t);
    EXPECT_EQ(nieuwste_backup_tijd(o.backups, "ander"), std::nullopt);
    EXPECT_TRUE(backups_in_map(o.basis / "bestaat-niet", "veldorix", {"backup"}).empty());
    // A stamp of the right shape but no real time counts as no newest backup.
    schrijf(o.backups / "veldorix.backup-2026-13-40-2599-V2027.1.6.sqlite", "x");
    // Month 13 puts this name ahead of the others, and there is no falling back to the valid
    // backup of 09:30.
    EXPECT_EQ(nieuwste_backup_tijd(o.backups, "veldorix"), std::nullopt);
}

TEST(BackupNamen, Tijdteksten) {
    // The seven seconds show up in the full time text and are dropped from the stamp.
    const auto t = om(2026, 3, 5, 9, 30) + seconds(7);
    EXPECT_EQ(tijd_tekst(t), "2026-03-05 09:30:07");
    EXPECT_EQ(stempel_tekst(t), "2026-03-05-0930");
    // The marker goes before the extension. The recogniser refuses such a name, so a file under it
    // is not listed as a backup.
    EXPECT_EQ(bezig_pad("/b/v.backup-2026-03-05-0930-V2027.1.6.sqlite"),
              fs::path("/b/v.backup-2026-03-05-0930-V2027.1.6.bezig.sqlite"));
}

}  // namespace
