/*
 * Checks how backup.json and terugzetten.json are read and written, how the backup folder follows
 * from the settings and the database path, what a save refuses, and what the overview reports.
 * Most tests walk a table of cases and put text in the data folder directly or through a save,
 * then read it back with backup_instellingen_lezen. That function returns plain settings without
 * an error, so a refused file is recognised by its defaults: on, an empty map and 25 backups. No
 * test here needs a real database, because its path only serves to derive names and folders.
 */
#include "backup/backup_instellingen.h"

#include <sys/stat.h>

#include <thread>
#include <vector>

#include "backup_hulp.h"
#include "kern/taal.h"

using namespace vz;
using namespace vzt;

namespace {

// A file is taken whole or not at all: one bad key also discards the good values beside it.
TEST(BackupInstellingen, LezenIsVerdraagzaamMaarStrikt) {
    struct Geval {
        const char* naam;
        std::string tekst;
        bool leesbaar;
    };
    // Each value differs from its default (false against true, "/x" against "", 5 against 25), so
    // the three checks in the loop can tell an accepted file from a refused one.
    const std::string goed = R"({"aan": false, "map": "/x", "aantal": 5})";
    // The limits worth knowing: 4294967296 is 2^32, one more than fits in 32 bits. A repeated key
    // is refused even when both values are equal, also in a nested object. Unknown keys are
    // ignored, but laatste needs its tijd and terugzet its bron.
    const std::vector<Geval> gevallen = {
        {"plain", goed, true},
        {"one BOM", "\xEF\xBB\xBF" + goed, true},
        {"two BOMs", "\xEF\xBB\xBF\xEF\xBB\xBF" + goed, true},
        {"extra key", R"({"aan": false, "map": "/x", "aantal": 5, "kleur": [1]})", true},
        {"aantal as text", R"({"aan": false, "map": "/x", "aantal": "5"})", false},
        {"aantal negative", R"({"aan": false, "map": "/x", "aantal": -1})", false},
        {"aantal fractional", R"({"aan": false, "map": "/x", "aantal": 2.5})", false},
        {"aantal past 32 bits", R"({"aan": false, "map": "/x", "aantal": 4294967296})", false},
        {"key twice", R"({"aan": false, "map": "/x", "aantal": 5, "aantal": 5})", false},
        {"key twice inside", R"({"aan": false, "map": "/x", "aantal": 5, "laatste": {"tijd": "t", "tijd": "t"}})", false},
        {"laatste without tijd", R"({"aan": false, "map": "/x", "aantal": 5, "laatste": {"bestand": ""}})", false},
        {"terugzet without bron", R"({"aan": false, "map": "/x", "aantal": 5, "terugzet": {"tijd": "t"}})", false},
        {"not JSON", "{aan", false},
        {"invalid UTF-8", "{\"aan\": false, \"map\": \"\xff\", \"aantal\": 5}", false},
        {"an array", "[]", false},
    };
    for (const auto& g : gevallen) {
        BackupOmgeving o(false);
        schrijf(o.gegevens / "backup.json", g.tekst);
        Instellingen s = backup_instellingen_lezen(o.map());
        EXPECT_EQ(s.aan, !g.leesbaar) << g.naam;
        EXPECT_EQ(s.aantal, g.leesbaar ? 5u : 25u) << g.naam;
        EXPECT_EQ(s.map, g.leesbaar ? "/x" : "") << g.naam;
        // Holds for each case: the accepted texts have no laatste, and a refused file doesn't keep
        // even a part of it.
        EXPECT_FALSE(s.laatste) << g.naam;
    }
}

// Compares the exact text: key order, two spaces of indentation and no newline at the end.
TEST(BackupInstellingen, SchrijvenInVasteVolgordeZonderSlotregel) {
    Instellingen s;
    s.aan = false;
    s.map = "/m";
    s.aantal = 3;
    // Zero is a stored value and gets written. An absent tussendoor leaves its key out, as the
    // default text further down shows.
    s.tussendoor = 0;
    // Filled by position, so a change in the order of the struct's fields would shift these
    // values: tijd, bestand, fout, opgeruimd, gemeld.
    s.laatste = Laatste{"2026-03-05 09:30:00", "/m/b.sqlite", "", 2, true};
    // Also by position: tijd, bron, veiligheid, fout, gemeld.
    s.terugzet = Terugzet{"2026-03-04 08:00:00", "/m/a.sqlite", "", "kapot", false};
    const std::string verwacht = R"({
  "aan": false,
  "map": "/m",
  "aantal": 3,
  "tussendoor": 0,
  "laatste": {
    "tijd": "2026-03-05 09:30:00",
    "bestand": "/m/b.sqlite",
    "fout": "",
    "opgeruimd": 2,
    "gemeld": true
  },
  "terugzet": {
    "tijd": "2026-03-04 08:00:00",
    "bron": "/m/a.sqlite",
    "veiligheid": "",
    "fout": "kapot",
    "gemeld": false
  }
})";
    EXPECT_EQ(instellingen_tekst(s), verwacht);
    // Optional parts without a value are left out altogether, not written as null.
    EXPECT_EQ(instellingen_tekst(Instellingen{}), "{\n  \"aan\": true,\n  \"map\": \"\",\n  \"aantal\": 25\n}");

    BackupOmgeving o(false);
    // The data folder doesn't exist yet, as BackupOmgeving creates only the folder of the
    // database, so the write has to make it.
    ASSERT_TRUE(backup_instellingen_schrijven(o.map(), s));
    auto terug = backup_instellingen_lezen(o.map());
    EXPECT_EQ(instellingen_tekst(terug), verwacht);
    struct stat st {};
    ASSERT_EQ(::stat((o.gegevens / "backup.json").c_str(), &st), 0);
    // The mask drops the file type bits; what stays is read and write for the owner and nothing
    // for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_TRUE(plan_schrijven(o.map(), Plan{"/d/v.sqlite", "/d/Backups/b.sqlite"}));
    EXPECT_EQ(lees(o.gegevens / "terugzetten.json"), "{\n  \"db\": \"/d/v.sqlite\",\n  \"bron\": \"/d/Backups/b.sqlite\"\n}");
    auto plan = plan_lezen(o.map());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->bron, "/d/Backups/b.sqlite");
}

TEST(BackupInstellingen, StamEnMappen) {
    // Only the last extension goes, so "mijn.zaak.sqlite" keeps its inner dot. A name that is just
    // ".sqlite" has no extension under the filesystem rules and stays whole, a path without a file
    // name falls back to "veldorix", and an invalid byte becomes U+FFFD (EF BF BD), which keeps
    // the stem valid UTF-8.
    EXPECT_EQ(database_stam("/a/veldorix.sqlite"), "veldorix");
    EXPECT_EQ(database_stam("/a/mijn.zaak.sqlite"), "mijn.zaak");
    EXPECT_EQ(database_stam("/a/.sqlite"), ".sqlite");
    EXPECT_EQ(database_stam("/a/"), "veldorix");
    EXPECT_EQ(database_stam("/a/b\xff.sqlite"), "b\xEF\xBF\xBD");
    EXPECT_EQ(standaard_backupmap("/a/v.sqlite"), fs::path("/a/Backups"));
    // A bare file name has an empty parent, so the folder stays relative.
    EXPECT_EQ(standaard_backupmap("v.sqlite"), fs::path("Backups"));
    Instellingen s;
    // Trimming covers the tab and the no-break space U+00A0 as well as plain spaces.
    s.map = " \t/x/y\u00a0 ";
    EXPECT_EQ(backupmap_in_gebruik(s, "/a/v.sqlite"), fs::path("/x/y"));
    // A map of blanks alone counts as not set and gives the default folder.
    s.map = "   ";
    EXPECT_EQ(backupmap_in_gebruik(s, "/a/v.sqlite"), fs::path("/a/Backups"));
}

TEST(BackupInstellingen, OpslaanControleert) {
    BackupOmgeving o(false);
    // A plain file where a folder is needed: "bestand/sub" can't be created by root either, which
    // a folder without write permission wouldn't guarantee.
    schrijf(o.basis / "bestand", "x");
    struct Geval {
        std::uint32_t aantal;
        std::optional<std::uint32_t> tussendoor;
        std::string map;
        std::string fout;  // empty: accepted
    };
    const std::string niet_schrijfbaar = (o.basis / "bestand" / "sub").string();
    // Both ranges are tried on and just past their edges: 0, 1, 999 and 1000 for aantal, 168 and
    // 169 for tussendoor. The case with 0 and 169 breaks both rules and shows that aantal is
    // reported first.
    const std::vector<Geval> gevallen = {
        {0, {}, "", "Bewaar 1 tot 999 backups."},
        {1000, {}, "", "Bewaar 1 tot 999 backups."},
        {1, {}, "", ""},
        {999, {}, "", ""},
        {5, 169, "", "Tussendoor hoogstens elke 168 uur."},
        {5, 168, "", ""},
        {0, 169, "", "Bewaar 1 tot 999 backups."},
        {5, {}, "Backups", "Geef de backupmap als volledig pad, bijvoorbeeld /mnt/backup/VELDORIX ZEV."},
        {5, {}, "./b", "Geef de backupmap als volledig pad, bijvoorbeeld /mnt/backup/VELDORIX ZEV."},
        {5, {}, niet_schrijfbaar, "In de map " + niet_schrijfbaar + " kan niet geschreven worden: Not a directory"},
    };
    for (const auto& g : gevallen) {
        // Each case starts without a file. Otherwise the result of an earlier accepted save would
        // make the check for a refused one fail.
        fs::remove(o.gegevens / "backup.json");
        auto r = met_taal(NL, [&] { return backup_instellingen_controleren(o.map(), true, g.map, g.aantal, g.tussendoor); });
        if (g.fout.empty()) {
            EXPECT_TRUE(r) << g.aantal << " " << fouttekst(r);
            EXPECT_EQ(backup_instellingen_lezen(o.map()).aantal, g.aantal);
        } else {
            EXPECT_EQ(fouttekst(r), g.fout) << g.aantal;
            EXPECT_FALSE(fs::exists(o.gegevens / "backup.json")) << "a refused save wrote the file";
        }
    }
    EXPECT_EQ(fouttekst(met_taal(EN, [&] { return backup_instellingen_controleren(o.map(), true, "", 0, {}); })),
              "Keep 1 to 999 backups.");
}

TEST(BackupInstellingen, OpslaanBewaartTussendoorEnMaaktDeMap) {
    BackupOmgeving o(false);
    const fs::path m = o.basis / "ergens" / "diep";
    // The blanks around the path are removed before it is stored, and both missing folder levels
    // are created.
    ASSERT_TRUE(backup_instellingen_controleren(o.map(), true, "  " + m.string() + " ", 10, 6));
    auto s = backup_instellingen_lezen(o.map());
    EXPECT_EQ(s.map, m.string());
    EXPECT_EQ(s.tussendoor, 6u);
    EXPECT_TRUE(fs::is_directory(m));
    // The file used to try out writing must be gone again after the save.
    EXPECT_FALSE(fs::exists(m / ".veldorix-zev-schrijftest"));
    ASSERT_TRUE(backup_instellingen_controleren(o.map(), false, "   ", 11, {}));
    s = backup_instellingen_lezen(o.map());
    EXPECT_EQ(s.tussendoor, 6u) << "a save without tussendoor keeps the stored one";
    EXPECT_EQ(s.map, "");
    EXPECT_FALSE(s.aan);
    // Unlike {}, which keeps the stored 6, an explicit 0 replaces it.
    ASSERT_TRUE(backup_instellingen_controleren(o.map(), true, "", 11, 0));
    EXPECT_EQ(backup_instellingen_lezen(o.map()).tussendoor, 0u);
}

TEST(BackupInstellingen, OverzichtTussendoorEnWerkplek) {
    struct Geval {
        std::string bestand;  // empty: no backup.json
        std::uint32_t tussendoor;
    };
    // Without a stored tussendoor the overview gives 24 when backups are on and 0 when they are
    // off. A stored number wins over that, even when off (5 stays 5), but is capped at 168, so 500
    // becomes 168.
    const std::vector<Geval> gevallen = {
        {"", 24},
        {R"({"aan": true, "map": "", "aantal": 25, "tussendoor": null})", 24},
        {R"({"aan": false, "map": "", "aantal": 25, "tussendoor": null})", 0},
        {R"({"aan": true, "map": "", "aantal": 25, "tussendoor": 500})", 168},
        {R"({"aan": true, "map": "", "aantal": 25, "tussendoor": 0})", 0},
        {R"({"aan": false, "map": "", "aantal": 25, "tussendoor": 5})", 5},
    };
    for (const auto& g : gevallen) {
        BackupOmgeving o(false);
        if (!g.bestand.empty()) schrijf(o.gegevens / "backup.json", g.bestand);
        Json j = backup_overzicht(o.map(), o.pad(), "alleen", false);
        EXPECT_EQ(j["tussendoor"], g.tussendoor) << g.bestand;
        if (g.bestand.empty()) {
            EXPECT_EQ(j["aan"], true);
            EXPECT_EQ(j["aantal"], 25);
            EXPECT_EQ(j["map"], "");
            EXPECT_TRUE(j["laatste"].is_null());
            EXPECT_TRUE(j["terugzet"].is_null());
            // An empty map makes the default folder and the used folder the same. Asking for the
            // overview doesn't create it, hence mapBestaat false.
            EXPECT_EQ(j["standaardMap"], o.backups.string());
            EXPECT_EQ(j["gebruikteMap"], o.backups.string());
            EXPECT_EQ(j["mapBestaat"], false);
            EXPECT_EQ(j["maxAantal"], 999);
            EXPECT_EQ(j["maxTussendoor"], 168);
            EXPECT_EQ(j["backups"], Json::array());
        }
    }
    BackupOmgeving o(false);
    // Without a database path, or on a workstation even with one, the mode is the whole answer.
    EXPECT_EQ(backup_overzicht(o.map(), std::nullopt, "alleen", false), (Json{{"modus", "alleen"}}));
    EXPECT_EQ(backup_overzicht(o.map(), o.pad(), "werkplek", true), (Json{{"modus", "werkplek"}}));
    EXPECT_FALSE(fs::exists(o.gegevens / "backup.json"));
}

TEST(BackupInstellingen, OverzichtMarkeertGemeldEnSchrijftAlleenBijVerandering) {
    BackupOmgeving o(false);
    // An extra key shows whether the file was rewritten: a rewrite drops it.
    const std::string gemarkeerd =
        R"({"aan": true, "map": "", "aantal": 25, "x": 1, "laatste": {"tijd": "t", "fout": "f", "gemeld": true}})";
    schrijf(o.gegevens / "backup.json", gemarkeerd);
    // The last argument asks to mark the messages as reported. This one already is, so the file
    // must stay the same byte for byte, key "x" included.
    Json j = backup_overzicht(o.map(), o.pad(), "hoofd", true);
    EXPECT_EQ(j["laatste"]["gemeld"], true);
    EXPECT_EQ(lees(o.gegevens / "backup.json"), gemarkeerd) << "nothing changed, nothing written";

    schrijf(o.gegevens / "backup.json",
            R"({"aan": true, "map": "", "aantal": 25, "x": 1, "laatste": {"tijd": "t", "fout": "f"},
                "terugzet": {"tijd": "t", "bron": "b", "gemeld": true}})");
    // Only laatste lacks the mark here, and that is enough to rewrite the file.
    j = backup_overzicht(o.map(), o.pad(), "hoofd", true);
    EXPECT_EQ(j["laatste"]["gemeld"], true);
    EXPECT_EQ(j["terugzet"]["gemeld"], true);
    // Fields missing from the file come back filled in: an empty bestand and 0 for opgeruimd.
    EXPECT_EQ(j["laatste"], (Json{{"tijd", "t"}, {"bestand", ""}, {"fout", "f"}, {"opgeruimd", 0}, {"gemeld", true}}));
    auto s = backup_instellingen_lezen(o.map());
    EXPECT_TRUE(s.laatste->gemeld);
    EXPECT_EQ(lees(o.gegevens / "backup.json").find("\"x\""), std::string::npos);
    // gemeld false afterwards keeps the mark.
    EXPECT_EQ(backup_overzicht(o.map(), o.pad(), "hoofd", false)["laatste"]["gemeld"], true);
}

// Eight threads each add one 25 times to the same file. The file doesn't exist at first, so
// counting starts at the default 25 and must end at 25 + 200 = 225. If two threads worked from the
// same old value, one addition would vanish and the total would be lower.
TEST(BackupInstellingen, WijzigenVerliestGeenEnkeleWijziging) {
    BackupOmgeving o(false);
    std::vector<std::thread> draden;
    for (int d = 0; d < 8; ++d)
        draden.emplace_back([&] {
            for (int i = 0; i < 25; ++i)
                (void)backup_instellingen_wijzigen(o.map(), [](Instellingen& s) {
                    s.aantal += 1;
                    return true;
                });
        });
    // Joining first makes the total final, and keeps the captured folder alive for as long as a
    // thread uses it.
    for (auto& t : draden) t.join();
    EXPECT_EQ(backup_instellingen_lezen(o.map()).aantal, 25u + 8 * 25);
}

}  // namespace
