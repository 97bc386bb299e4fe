// uitwissel_ubl through the real window: the page asks for the e-invoices of a period, a
// stand-in zenity answers the folder dialogs in turn, and the files land in the folder.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "hulp.h"
#include "schermtest.h"

namespace fs = std::filesystem;

namespace vz::test {
namespace {

// One script in the window makes four calls on one temporary database: a save, a period without
// invoices, a cancelled dialog and a failed write. The checks then compare the returned JSON, the
// files on disk and the arguments that the dialog program logged.
TEST(UitwisselUblScherm, MapKiezenEnBestandenSchrijven) {
    std::string sjabloon = (fs::temp_directory_path() / "vz-ubl-scherm-XXXXXX").string();
    const fs::path map = ::mkdtemp(sjabloon.data());
    const std::string m = map.string();
    {
        UblDb u;
        // Without a VAT or KvK number this customer cannot be invoiced by UBL, so card 3 is
        // skipped and reported: three cards give "aantal" 2.
        u.klant(2, {{"BtwNummer", ""}, {"KvKnummer", ""}, {"Bedrijfsnaam", "Anoniem"}});
        u.eenvoudig(1, {{"FullCardID", "7"}, {"CardDatum", "2024-02-01"}});
        // Same customer and same card number as card 1, so both files want the name "Factuur Acme
        // 7.xml" and the second must get " (2)".
        u.eenvoudig(2, {{"FullCardID", "7"}, {"CardDatum", "2024-03-01"}});
        u.eenvoudig(3, {{"KlantID", 2}, {"LocatieID", 2}, {"CardDatum", "2024-04-01"}});
        { Db dicht = std::move(u.t.db); }
        // The handle was moved into a scope that has already ended, so the database is no longer
        // open here when its file is copied.
        fs::copy_file(u.t.pad, map / "veldorix.sqlite");
    }
    fs::create_directories(map / "bin");
    fs::create_directories(map / "ubl");
    fs::create_directories(map / "vol" / "Invoice Acme 7 (2).xml" / "binnen");  // in the way of the second file
    // Each call of the dialog takes the next answer; "-" is a cancelled dialog.
    std::ofstream(map / "antwoorden") << m << "/ubl\n-\n" << m << "/vol\n";
    // The script counts its calls in "teller", logs its arguments one per line and prints the
    // matching line of "antwoorden". On the second call it reads 1, writes 2, finds "-" and exits
    // with 1.
    std::ofstream(map / "bin" / "zenity")
        << "#!/bin/sh\nn=$(cat '" << m << "/teller' 2>/dev/null || echo 0); n=$((n + 1)); echo $n > '" << m
        << "/teller'\nfor a in \"$@\"; do echo \"$a\"; done >> '" << m << "/zenity.log'\n"
        << "a=$(sed -n \"${n}p\" '" << m << "/antwoorden')\n[ \"$a\" = - ] && exit 1\necho \"$a\"\n";
    fs::permissions(map / "bin" / "zenity", fs::perms::owner_all);
    // The 2023 call must not open a dialog: it would use up the "-" and shift the answers of the
    // two calls after it.
    const std::string script =
        "const periode = {van: '2024-01-01', tot: '2024-12-31', bedrijf: 0};"
        "const bewaard = await invoke('uitwissel_ubl', {args: periode, taal: 'nl'});"
        "const leeg = await invoke('uitwissel_ubl', {args: {van: '2023-01-01', tot: '2023-12-31'}});"
        "const geannuleerd = await invoke('uitwissel_ubl', {args: periode});"
        "let mislukt; try { await invoke('uitwissel_ubl', {args: periode, taal: 'en'}); }"
        " catch (e) { mislukt = String(e); }"
        "return {bewaard, leeg, geannuleerd, mislukt};";
    // The bin folder comes first in PATH, so this zenity is found before an installed one.
    const auto run = toets::schermtest_draaien(
        map, {script}, {"VELDORIX_DB=" + m + "/veldorix.sqlite", "DISPLAY=:99", "PATH=" + m + "/bin:" + std::getenv("PATH")});
    // Everything needed is read before the folder is removed, and the assertions come last, so a
    // failing ASSERT leaves no folder behind.
    const std::string log = toets::bestand_lezen(map / "zenity.log");
    const std::string eerste = toets::bestand_lezen(map / "ubl" / "Factuur Acme 7.xml");
    const bool tweede = fs::exists(map / "ubl" / "Factuur Acme 7 (2).xml");
    const bool vol_eerste = fs::exists(map / "vol" / "Invoice Acme 7.xml");
    fs::remove_all(map);
    ASSERT_EQ(run.code, 0) << run.fout;
    // With exceptions off, bad JSON gives a discarded value, which the is_object check then
    // reports with the raw output.
    auto j = Json::parse(run.uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << run.uit;
    EXPECT_EQ(j["bewaard"]["map"], m + "/ubl");
    EXPECT_EQ(j["bewaard"]["aantal"], 2);
    ASSERT_EQ(j["bewaard"]["overgeslagen"].size(), 1u) << j;
    EXPECT_EQ(j["bewaard"]["overgeslagen"][0]["klant"], "Anoniem");
    EXPECT_EQ(j["leeg"], (Json{{"map", ""}, {"aantal", 0}, {"overgeslagen", Json::array()}}));
    EXPECT_EQ(j["geannuleerd"]["geannuleerd"], true);
    EXPECT_EQ(j["geannuleerd"]["aantal"], 0);
    ASSERT_TRUE(j["mislukt"].is_string()) << j;
    // Compared up to the bracket only, as the rest is the reason for the failure.
    EXPECT_NE(j["mislukt"].get<std::string>().find("Cannot write " + m + "/vol/Invoice Acme 7 (2).xml ("),
              std::string::npos)
        << j["mislukt"];
    EXPECT_TRUE(eerste.starts_with("<?xml")) << eerste.substr(0, 100);
    EXPECT_TRUE(tweede);
    EXPECT_TRUE(vol_eerste);  // the file before the failure stays
    EXPECT_NE(log.find("Map voor de UBL-bestanden"), std::string::npos) << log;
}

}  // namespace
}  // namespace vz::test
