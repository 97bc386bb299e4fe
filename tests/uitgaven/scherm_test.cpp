// The attachment commands through the real window: the page saves and opens stored expense
// attachments with invoke(); a recording xdg-open stands in for the desktop.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "schermtest.h"
#include "testdb.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

TEST(UitgavebijlageScherm, BewarenEnOpenenMetVreemdeNamen) {
    // mkdtemp writes the final name over the X's in place, so it needs a writable string of its
    // own.
    std::string sjabloon = (fs::temp_directory_path() / "vz-uitgaven-scherm-XXXXXX").string();
    const fs::path map = ::mkdtemp(sjabloon.data());
    const std::string m = map.string();
    {
        test::TestDb t;
        t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}});
        t.rij("uitgaven", {{"ID", 1}, {"CompanyID", 1}, {"Datum", "2024-03-01"}});
        // Names as outside senders may give them: a Windows path and a climb out of the folder.
        ASSERT_TRUE(t.db.exec("INSERT INTO uitgavebijlagen (ID, UitgaveID, Bestandsnaam, Data) VALUES "
                              "(10, 1, 'C:\\scans\\bon.pdf', CAST('PDF' AS BLOB)), "
                              "(11, 1, '../../.profile', CAST('echo' AS BLOB))"));
        { Db dicht = std::move(t.db); }
        // The inner block above closes the database first, so that the copy is made from a
        // finished file.
        fs::copy_file(t.pad, map / "veldorix.sqlite");
    }
    fs::create_directories(map / "bin");
    std::ofstream(map / "bin" / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '" << m
                                            << "/xdg-open.log'\n";
    std::ofstream(map / "bin" / "dbus-send") << "#!/bin/sh\nexit 1\n";
    fs::permissions(map / "bin" / "xdg-open", fs::perms::owner_all);
    fs::permissions(map / "bin" / "dbus-send", fs::perms::owner_all);
    // From Downloads, ../../.profile leads to the parent of this test's folder, which is the
    // shared temporary folder. A file that was there already must not count as written by this
    // run.
    const bool profiel_al = fs::exists(map.parent_path() / ".profile");
    // Attachment 10 is saved twice to force a second name. Id 12 does not exist, so its error text
    // is caught and returned as a value.
    const std::string script =
        "const een = await invoke('uitgavebijlage_bewaar', {id: 10});"
        "const twee = await invoke('uitgavebijlage_bewaar', {id: 10});"
        "const profiel = await invoke('uitgavebijlage_bewaar', {id: 11});"
        "const open = await invoke('uitgavebijlage_open', {id: 11});"
        "let weg; try { await invoke('uitgavebijlage_bewaar', {id: 12}); } catch (e) { weg = String(e); }"
        "return {een, twee, profiel, open, weg};";
    const auto run = toets::schermtest_draaien(
        map, {script},
        {"VELDORIX_DB=" + m + "/veldorix.sqlite", "XDG_DOWNLOAD_DIR=" + m + "/Downloads",
         "PATH=" + m + "/bin:" + std::getenv("PATH")});
    const fs::path geopend =
        map / ("VELDORIX-ZEV-" + std::to_string(::getuid())) / "uitgaven" / "11" / ".profile";
    std::string log;
    // The opener runs as a separate process and may write its log after the window has ended, so
    // this waits for it up to 100 × 50 ms, five seconds.
    for (int i = 0; i < 100 && log.find("/uitgaven/11/") == std::string::npos; ++i) {
        log = toets::bestand_lezen(map / "xdg-open.log");
        if (log.find("/uitgaven/11/") == std::string::npos) ::usleep(50'000);
    }
    // Everything about the files is read before the folder is removed, and the assertions come
    // after that, so a failing ASSERT leaves no folder behind.
    const bool twee_bestanden = fs::exists(map / "Downloads" / "bon.pdf") && fs::exists(map / "Downloads" / "bon (1).pdf");
    const bool open_bestaat = fs::exists(geopend);
    const auto rechten = fs::status(map / "Downloads" / ".profile").permissions();
    const bool buiten = !profiel_al && fs::exists(map.parent_path() / ".profile");
    const bool in_thuis = fs::exists(map / ".profile");
    fs::remove_all(map);
    ASSERT_EQ(run.code, 0) << run.fout;
    // Parsing without exceptions gives a discarded value on bad output, which the next line
    // reports together with that output.
    auto j = Json::parse(run.uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << run.uit;
    EXPECT_EQ(j["een"], m + "/Downloads/bon.pdf");
    EXPECT_EQ(j["twee"], m + "/Downloads/bon (1).pdf");
    EXPECT_EQ(j["profiel"], m + "/Downloads/.profile");
    EXPECT_EQ(j["open"], nullptr);
    EXPECT_NE(j["weg"].get<std::string>().find("Deze bijlage bestaat niet (meer)."), std::string::npos) << j["weg"];
    EXPECT_TRUE(twee_bestanden);
    EXPECT_TRUE(open_bestaat);
    EXPECT_FALSE(buiten);
    EXPECT_FALSE(in_thuis);
    // The sender's file name and content must not turn into something that can be run: no execute
    // bit for owner, group or others.
    EXPECT_EQ(rechten & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec), fs::perms::none);
    // The added line breaks make this match a complete logged argument, not a part of a longer
    // path.
    EXPECT_NE(("\n" + log).find("\n" + geopend.string() + "\n"), std::string::npos) << log;
}

}  // namespace
