// The takeover run from the user's file: the backup zip reader, reading the source into a
// working copy, finding the candidates on the computer, and the run with its report.
#include "overname/uitvoeren.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sqlite3.h>

#include "bronnen.h"
#include "geheugengrens.h"
#include "gereedschap.h"
#include "kern/taal.h"
#include "overname/importbronnen.h"
#include "overname/zipbron.h"
#include "schermtest.h"
#include "testhulp.h"

using namespace vz;
namespace fs = std::filesystem;

namespace {

struct Map : overnametest::Map {
    Map() : overnametest::Map("uitvoeren") {}
};

void schrijven(const std::string& pad, std::string_view inhoud) {
    std::ofstream(pad, std::ios::binary) << inhoud;
}

std::string lezen(const std::string& pad) {
    std::ifstream in(pad, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Python's zipfile writes the archive; `code` gets `z` open for writing and `bestand(naam)`.
void zip_python(const Map& m, const std::string& zip, const std::string& code) {
    const std::string script = m / "maak.py";
    schrijven(script, "import zipfile\n"
                      "def bestand(n):\n    return open(n, 'rb').read()\n"
                      "with zipfile.ZipFile(" + Json(zip).dump() + ", 'w', zipfile.ZIP_DEFLATED) as z:\n" + code);
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "'").c_str()), 0) << code;
}

// A small SQLite file that looks like the older product's: customers, and a version when given.
void sqlite_bron(const std::string& pad, const std::string& versie = "") {
    fs::remove(pad);
    auto db = Db::openen(pad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db->exec("CREATE TABLE klanten (KlantID INTEGER, Naam TEXT); INSERT INTO klanten VALUES (1, 'A');"));
    if (!versie.empty()) {
        ASSERT_TRUE(db->exec("CREATE TABLE config (AppVersion TEXT);"));
        auto s = db->prepare("INSERT INTO config VALUES (?1)");
        s->bind(1, versie);
        ASSERT_TRUE(s->stap());
    }
}

const std::string kDump = "-- MySQL dump 10.13\nCREATE TABLE `klanten` (`Naam` varchar(20));\n"
                          "INSERT INTO `klanten` VALUES ('caf\xe9');\n";

struct ZipOpen {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f;
    explicit ZipOpen(const std::string& pad) : f(std::fopen(pad.c_str(), "rb"), std::fclose) {}
};

}  // namespace

TEST(OvernameZip, OldBackupsAreListedLenientlyAndUnpackedWithClearMessages) {
    VZ_VEREIST(test::python_module_aanwezig("zipfile"), "python3 zipfile");
    Map m;
    const std::string z = m / "a.zip";

    // A comment of the largest size: the end record is still found.
    zip_python(m, z, "    z.writestr('db.dmp', 'x')\n    z.comment = b'c' * 65535\n");
    auto items = zip_inhoud_lezen(ZipOpen(z).f.get());
    ASSERT_TRUE(items) << items.error();
    ASSERT_EQ(items->size(), 1u);

    // The end record counts 5 while 3 headers follow: the 3 are listed, no error.
    zip_python(m, z, "    z.writestr('a', '1')\n    z.writestr('backup\\\\db.dmp', '2')\n    z.writestr('c', '3')\n");
    std::string bytes = lezen(z);
    bytes[bytes.size() - 22 + 10] = 5;
    schrijven(z, bytes);
    items = zip_inhoud_lezen(ZipOpen(z).f.get());
    ASSERT_TRUE(items) << items.error();
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ((*items)[1].naam, "backup/db.dmp");

    // Unpacking streams to a file; an unknown method is named.
    {
        ZipOpen f(z);
        auto r = zip_uitpakken(f.f.get(), (*items)[2], m / "uit");
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(lezen(m / "uit"), "3");
    }
    zip_python(m, z, "    z.writestr('db.dmp', 'x' * 1000, compress_type=zipfile.ZIP_BZIP2)\n");
    items = zip_inhoud_lezen(ZipOpen(z).f.get());
    ASSERT_TRUE(items && items->size() == 1u);
    auto r = zip_uitpakken(ZipOpen(z).f.get(), (*items)[0], m / "uit");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Onbekende zip-compressie (12).");

    // A data offset far beyond the file is damage, not a read of gigabytes.
    BackupZipItem vals{"db.dmp", 0, 0xFFFFFFF0u, 0xFFFFFF00u};
    r = zip_uitpakken(ZipOpen(z).f.get(), vals, m / "uit");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Backup is beschadigd: ")) << r.error();

    // Unpacking stops before the disk would fill.
    zip_python(m, z, "    z.writestr('db.dmp', 'x' * 100000)\n");
    items = zip_inhoud_lezen(ZipOpen(z).f.get());
    ASSERT_TRUE(items);
    r = zip_uitpakken(ZipOpen(z).f.get(), (*items)[0], m / "uit", UINT64_MAX - 10);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Backup is beschadigd: ")) << r.error();

    // A deflate stream that does not decode names the decoder's complaint.
    zip_python(m, z, "    z.writestr('db.dmp', ''.join(str(i) for i in range(20000)))\n");
    bytes = lezen(z);
    for (std::size_t i = 40; i < 200; ++i) bytes[i] = static_cast<char>(0xFF);
    schrijven(z, bytes);
    items = zip_inhoud_lezen(ZipOpen(z).f.get());
    ASSERT_TRUE(items && items->size() == 1u);
    r = zip_uitpakken(ZipOpen(z).f.get(), (*items)[0], m / "uit");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Backup is beschadigd: ")) << r.error();

    // 21 bytes starting "PK".
    schrijven(z, "PK" + std::string(19, '\0'));
    auto kort = met_taal(EN, [&] { return zip_inhoud_lezen(ZipOpen(z).f.get()); });
    ASSERT_FALSE(kort);
    EXPECT_EQ(kort.error(), "This is not a (complete) zip file.");
}

TEST(OvernameBronLezen, EachKindBecomesAWorkingCopyOrOneMessage) {
    VZ_VEREIST(test::python_module_aanwezig("zipfile"), "python3 zipfile");
    VZ_PROGRAMMA_VEREIST("zip");
    Map m;
    const std::string werk = m / "werk";
    fs::create_directories(werk);
    sqlite_bron(m / "qz.sqlite", "30.1.0.0.QZ");
    sqlite_bron(m / "ander.sqlite", "31.0.0.0.QZ");
    schrijven(m / "db.dmp", kDump);
    {
        auto db = Db::openen(m / "vreemd.sqlite", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(db && db->exec("CREATE TABLE iets (x);"));
    }
    // Info-ZIP: a dump named in capitals beside an SQLite database.
    fs::copy_file(m / "db.dmp", m / "DB.DMP");
    fs::copy_file(m / "qz.sqlite", m / "veldorix.sqlite");
    ASSERT_EQ(std::system(("cd '" + m.pad.string() + "' && zip -q beide.zip DB.DMP veldorix.sqlite").c_str()), 0);
    zip_python(m, m / "sqlitedump.zip", "    z.write(" + Json(m / "qz.sqlite").dump() + ", 'db.dmp')\n");
    zip_python(m, m / "sqlitedump_en_db.zip",
               "    z.write(" + Json(m / "qz.sqlite").dump() + ", 'db.dmp')\n    z.write(" + Json(m / "ander.sqlite").dump() +
                   ", 'veldorix.sqlite')\n");
    zip_python(m, m / "submap.zip", "    z.writestr('backup/db.dmp', bestand(" + Json(m / "db.dmp").dump() + "))\n");
    zip_python(m, m / "geensqlite.zip", "    z.writestr('veldorix.sqlite', 'geen database')\n");
    fs::copy_file(m / "qz.sqlite", m / "Backup [31.9.0.2.QZ].sqlite");
    sqlite_bron(m / "zonderconfig.sqlite");
    schrijven(m / "leeg", "");
    schrijven(m / "commentaar.sql", "-- geen dump van ons\nSELECT 1;\n");

    const std::string onbekend = "Dit bestand herken ik niet als VELDORIX-backup of -database.";
    struct Geval {
        std::string bron, soort, versie, tekenset, fout;
    } gevallen[] = {
        {"leeg", "", "", "", onbekend},
        {"vreemd.sqlite", "", "", "", onbekend},
        {"commentaar.sql", "", "", "", onbekend},
        {"beide.zip", "JW", "onbekend", "latin1 (Windows-1252)", ""},
        {"db.dmp", "JW", "onbekend", "latin1 (Windows-1252)", ""},
        {"sqlitedump.zip", "QZ", "30.1.0.0.QZ", "UTF-8", ""},
        {"sqlitedump_en_db.zip", "QZ", "31.0.0.0.QZ", "UTF-8", ""},
        {"submap.zip", "", "", "", "In deze backup zit geen VELDORIX-database (db.dmp of veldorix.sqlite)."},
        {"geensqlite.zip", "", "", "", "De database in deze backup is geen SQLite-bestand."},
        {"Backup [31.9.0.2.QZ].sqlite", "QZ", "31.9.0.2.QZ", "UTF-8", ""},
        {"zonderconfig.sqlite", "QZ", "onbekend", "UTF-8", ""},
        {"qz.sqlite", "QZ", "30.1.0.0.QZ", "UTF-8", ""},
    };
    for (const auto& g : gevallen) {
        std::vector<float> stappen;
        auto b = overnamebron_lezen(m / g.bron.c_str(), werk, [&](std::string_view, float p) { stappen.push_back(p); });
        if (!g.fout.empty()) {
            ASSERT_FALSE(b) << g.bron;
            EXPECT_EQ(b.error(), g.fout) << g.bron;
            continue;
        }
        ASSERT_TRUE(b) << g.bron << ": " << b.error();
        EXPECT_EQ(b->soort, g.soort) << g.bron;
        EXPECT_EQ(b->versie, g.versie) << g.bron;
        EXPECT_EQ(b->tekenset, g.tekenset) << g.bron;
        EXPECT_EQ(b->werkkopie, werk + "/bron.sqlite");
        ASSERT_FALSE(stappen.empty()) << g.bron;
        for (float p : stappen) {
            EXPECT_TRUE(p >= 0.02f && p <= 0.40f) << g.bron << " " << p;
        }
    }
}

TEST(OvernameBronnen, CandidatesComeFromTheDataFolderAndVeldorixBackupFolders) {
    Map m;
    const fs::path data = m.pad / "ProgramData", profiel = m.pad / "profiel";
    fs::create_directories(data / "VELDORIX");
    schrijven((data / "VELDORIX" / "veldorix.sqlite").string(), "x");
    const fs::path oud = profiel / "Documents" / "veldorix-oud", een = profiel / "OneDrive" / "Documenten" / "VELDORIX";
    fs::create_directories(oud);
    fs::create_directories(een);
    schrijven((oud / "veldorix backup QZ Backup 1.zip").string(), "12345");
    schrijven((een / "VELDORIX backup.ZIP").string(), "1");
    schrijven((een / "VELDORIX backup [].zip").string(), "1");
    schrijven((een / "VELDORIX backup [.zip").string(), "1");
    schrijven((een / "VELDORIX backup.zip.tmp").string(), "1");
    schrijven((profiel / "Documents" / "VELDORIX backup los.zip").string(), "1");
    schrijven((een / "iets VELDORIX backup.zip").string(), "1");
    auto tijd = [](const fs::path& p, int s) {
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(s));
    };
    tijd(oud / "veldorix backup QZ Backup 1.zip", 10);
    tijd(een / "VELDORIX backup.ZIP", 100);
    tijd(een / "VELDORIX backup [].zip", 1000);
    tijd(een / "VELDORIX backup [.zip", 2000);
    ::setenv("ProgramData", data.c_str(), 1);
    ::setenv("USERPROFILE", profiel.c_str(), 1);
    Json lijst = importbronnen_zoeken();
    ::unsetenv("ProgramData");
    ::unsetenv("USERPROFILE");

    ASSERT_EQ(lijst.size(), 5u) << lijst.dump(2);
    EXPECT_EQ(lijst[0]["wat"], "VELDORIX QZ (huidige gegevens)");
    EXPECT_EQ(lijst[0]["pad"], (data / "VELDORIX" / "veldorix.sqlite").string());
    EXPECT_EQ(lijst[1]["naam"], "veldorix backup QZ Backup 1.zip");
    EXPECT_EQ(lijst[1]["wat"], "Backup VELDORIX QZ");
    EXPECT_EQ(lijst[1]["grootte"], 5);
    EXPECT_TRUE(lijst[1]["versie"].is_null());
    EXPECT_GT(lijst[1]["gewijzigd"].get<std::int64_t>(), 1'700'000'000);
    EXPECT_EQ(lijst[2]["naam"], "VELDORIX backup.ZIP");
    EXPECT_EQ(lijst[2]["wat"], "Backup VELDORIX JW");
    EXPECT_EQ(lijst[3]["versie"], "");
    EXPECT_TRUE(lijst[4]["versie"].is_null());
    EXPECT_EQ(nieuwste_structuurversie(), "32.1.1.1.QZ");

    struct Geval {
        const char* naam;
        std::optional<std::string> versie;
    } gevallen[] = {{"Backup VELDORIX QZ [32.1.0.5.QZ] 2024-05-01.zip", "32.1.0.5.QZ"}, {"a[]b", ""},
                    {"a[b", std::nullopt}, {"a]b[c]", "c"}, {"geen", std::nullopt}};
    for (const auto& g : gevallen) EXPECT_EQ(versie_uit_naam(g.naam), g.versie) << g.naam;
}

TEST(OvernameUitvoeren, ARunWorksBesideTheTargetAndLeavesOnlyTheTarget) {
    Map m;
    overnamebron::nieuwste_bron(m / "bron.sqlite");
    const std::string doel = m / "nieuw";
    bool werkmap_gezien = false;
    std::vector<std::string> meldingen;
    auto r = overname_uitvoeren(
        m / "bron.sqlite", doel,
        [&](std::string_view, float) { werkmap_gezien = werkmap_gezien || fs::is_directory(m / "nieuw.bezig"); }, {},
        Sleutelbos{SleutelbosSoort::bestand}, [&](const std::string& t, const std::string&) { meldingen.push_back(t); });
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(werkmap_gezien);
    EXPECT_FALSE(fs::exists(m / "nieuw.bezig"));
    EXPECT_TRUE(fs::is_regular_file(doel));
    EXPECT_TRUE(meldingen.empty());
    EXPECT_EQ((*r)["bron"], (Json{{"bestand", m / "bron.sqlite"}, {"soort", "QZ"}, {"versie", ""},
                                  {"tekenset", "UTF-8"}}));
    EXPECT_EQ((*r)["doel"], doel);
    EXPECT_EQ((*r)["nieuwsteVersie"], "32.1.1.1.QZ");
    EXPECT_TRUE((*r)["duurMs"].is_number_unsigned());
    EXPECT_TRUE(r->contains("samenvatting"));
    EXPECT_EQ(werkmap_voor(m / "2026-03-02 141500 backup.sqlite"), m / "2026-03-02 141500 backup.bezig");
}

TEST(OvernameUitvoeren, FailuresLeaveNothingAndOnlyATakeoverFailureIsReported) {
    Map m;
    schrijven(m / "oud.dmp", kDump);
    schrijven(m / "leeg.zip", "");
    // A target the takeover cannot replace: a folder with a file in it.
    fs::create_directories(m.pad / "doel.sqlite");
    schrijven(m / "doel.sqlite/x", "x");
    std::vector<std::pair<std::string, std::string>> meldingen;
    auto melden = [&](const std::string& t, const std::string& b) { meldingen.emplace_back(t, b); };

    auto r = overname_uitvoeren(m / "oud.dmp", m / "doel.sqlite", {}, {}, Sleutelbos{SleutelbosSoort::bestand}, melden);
    ASSERT_FALSE(r);
    ASSERT_EQ(meldingen.size(), 1u);
    EXPECT_EQ(meldingen[0].first, "fout bij gegevens overnemen");
    EXPECT_EQ(meldingen[0].second, r.error() + "\n\nbron: JW, versie onbekend, tekenset latin1 (Windows-1252)");
    EXPECT_FALSE(fs::exists(m / "doel.bezig"));

    r = overname_uitvoeren(m / "leeg.zip", m / "ander.sqlite", {}, {}, Sleutelbos{SleutelbosSoort::bestand}, melden);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Dit bestand herken ik niet als VELDORIX-backup of -database.");
    EXPECT_EQ(meldingen.size(), 1u);
    EXPECT_FALSE(fs::exists(m / "ander.sqlite"));
    EXPECT_FALSE(fs::exists(m / "ander.bezig"));
}

// On a computer whose memory a dump does not fit (the address space limited to what the program
// maps plus 64 MiB): a dump holding one text of 100 MiB is refused as too large for this
// computer's memory, by its name, reports no fault of the program and leaves nothing; the next
// takeover, of a small source, runs.
TEST(OvernameUitvoeren, EenDumpTeGrootVoorHetGeheugenNoemtHetBestand) {
    VZ_GEHEUGENGRENS_VEREIST();
    Map m;
    schrijven(m / "groot.dmp", "-- MySQL dump 10.13\nCREATE TABLE `klanten` (`Naam` longtext);\nINSERT INTO `klanten` VALUES ('" +
                                   std::string(100u << 20, 'x') + "');\n");
    overnamebron::nieuwste_bron(m / "bron.sqlite");
    const auto uit = vzt::begrensd_uitvoeren(std::size_t{64} << 20, [&] {
        int meldingen = 0;
        auto melden = [&](const std::string&, const std::string&) { ++meldingen; };
        auto r = overname_uitvoeren(m / "groot.dmp", m / "groot.sqlite", {}, {}, Sleutelbos{SleutelbosSoort::bestand}, melden);
        std::string antwoord = (r ? std::string("overgenomen") : r.error()) + "\n" + std::to_string(meldingen) + " " +
                               std::to_string(fs::exists(m / "groot.sqlite")) + std::to_string(fs::exists(m / "groot.bezig"));
        auto k = overname_uitvoeren(m / "bron.sqlite", m / "klein.sqlite", {}, {}, Sleutelbos{SleutelbosSoort::bestand}, melden);
        return antwoord + "\n" + (k ? std::string("overgenomen") : k.error());
    });
    EXPECT_TRUE(uit.normaal) << "signaal " << uit.signaal << ": " << uit.antwoord;
    EXPECT_EQ(uit.antwoord,
              "groot.dmp is te groot voor het geheugen van deze computer. Sluit andere programma's, of verdeel de "
              "gegevens over kleinere bestanden, en probeer het opnieuw.\n0 00\novergenomen");
}

// Through the real window: the page starts a takeover, hears its progress and one end.
TEST(OvernameScherm, ThePageStartsATakeoverAndFollowsItsEvents) {
    // Chromium's socket path must stay short: a short folder of its own.
    struct Kort {
        fs::path pad;
        Kort() {
            std::string s = "/tmp/vz-os-XXXXXX";
            pad = ::mkdtemp(s.data());
        }
        ~Kort() { fs::remove_all(pad); }
        std::string operator/(const char* naam) const { return (pad / naam).string(); }
    } m;
    overnamebron::oude_bron(m / "bron.sqlite");
    const std::string script =
        "const events = [];"
        "const einde = new Promise(res => window.veldorix.luister('import', p => {"
        "  events.push(p); if (p.soort !== 'voortgang') res(); }));"
        "const doel = await window.veldorix.invoke('import_start', {pad: " + Json(m / "bron.sqlite").dump() + ", taal: 'en'});"
        "await einde;"
        "const laatste = events[events.length - 1];"
        "return {doel, soorten: [...new Set(events.map(e => e.soort))], eindes: events.filter(e => e.soort !== 'voortgang').length,"
        "        wat: events[0].wat, bron: laatste.rapport ? laatste.rapport.bron : laatste.fout,"
        "        doelRapport: laatste.rapport ? laatste.rapport.doel : null};";
    const auto run = toets::schermtest_draaien(m.pad, {script});
    ASSERT_EQ(run.code, 0) << run.fout;
    Json j = Json::parse(run.uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << run.uit;
    EXPECT_EQ(j["soorten"], (Json{"voortgang", "klaar"})) << j;
    EXPECT_EQ(j["eindes"], 1);
    EXPECT_EQ(j["wat"], "Copying database");
    EXPECT_EQ(j["bron"]["soort"], "QZ") << j;
    const std::string doel = j["doel"].get<std::string>();
    EXPECT_EQ(j["doelRapport"], doel);
    EXPECT_TRUE(doel.ends_with(" bron.sqlite")) << doel;
    EXPECT_EQ(fs::path(doel).parent_path().filename(), "import");
    EXPECT_TRUE(fs::is_regular_file(doel));
}
