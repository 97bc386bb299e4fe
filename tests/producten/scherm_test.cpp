// The products' desktop commands through the real window: the page saves a product with an
// image and a set through api(), then asks the three commands with invoke(); a stand-in
// zenity answers the save dialog and a recording xdg-open stands in for the desktop.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "hulp.h"
#include "kern/uitkomst.h"
#include "schermtest.h"
#include "testdb.h"
#include "uitwissel/xlsxlees.h"

namespace fs = std::filesystem;
using namespace vzt;

namespace {

void programma(const fs::path& pad, const std::string& inhoud) {
    std::ofstream(pad) << "#!/bin/sh\n" << inhoud;
    fs::permissions(pad, fs::perms::owner_all);
}

TEST(ProductenScherm, AfbeeldingOpenenBewarenEnSetAlsWerkmap) {
    TijdelijkeMap map;
    const fs::path m = map.pad;
    fs::create_directories(m / "bin");
    programma(m / "bin" / "xdg-open", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + (m / "xdg.log").string() + "'\n");
    programma(m / "bin" / "dbus-send", "exit 1\n");
    const fs::path werkmap = m / "set.xlsx";
    programma(m / "bin" / "zenity", "printf '%s\\n' '" + werkmap.string() + "'\n");
    const std::string script = R"(
      const p = await api('product_opslaan', {code: 'K1', omschrijving: 'Kabel', prijs: 2.5});
      // A PNG whose stored name claims to be a script.
      const png = btoa('\x89PNG\r\n\x1a\n' + 'rest');
      const a = await api('productafbeelding_toevoegen', {productId: p.id, naam: 'kwaad.sh', data: png});
      const s = await api('productset_opslaan', {naam: 'Aansluiting', regels: [{productId: p.id, hoeveelheid: 4}]});
      const open = await invoke('productafbeelding_open', {id: a.id, taal: 'nl'});
      const bewaard = await invoke('productafbeelding_bewaar', {id: a.id, taal: 'nl'});
      const excel = await invoke('productset_excel', {id: s.id, taal: 'nl'});
      return {id: a.id, open, bewaard, excel};)";
    const auto run = vz::toets::schermtest_draaien(
        m, {script},
        {"XDG_DOWNLOAD_DIR=" + (m / "Downloads").string(), "PATH=" + (m / "bin").string() + ":" + std::getenv("PATH"),
         "DISPLAY=:99"});
    ASSERT_EQ(run.code, 0) << run.fout;
    auto j = vz::Json::parse(run.uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << run.uit << run.fout;

    EXPECT_EQ(j["open"], nullptr);
    EXPECT_EQ(j["bewaard"], (m / "Downloads" / "kwaad.sh.png").string()) << j;
    EXPECT_TRUE(fs::exists(m / "Downloads" / "kwaad.sh.png"));
    EXPECT_EQ(j["excel"], werkmap.string()) << j;

    // xdg-open is started without waiting: the open hands it the image under its real type,
    // as one argument.
    std::string log;
    const std::string geopend = "/afbeeldingen/" + j["id"].dump() + "/kwaad.sh.png\n";
    vz::test::afwachten([&] {
        log = fs::exists(m / "xdg.log") ? lees(m / "xdg.log") : "";
        return log.find(geopend) != std::string::npos;
    });
    EXPECT_NE(log.find(geopend), std::string::npos) << log;

    // The workbook holds the set's line; openpyxl reads the same.
    auto gelezen = vz::xlsx_lezen(lees(werkmap));
    ASSERT_TRUE(gelezen) << gelezen.error();
    EXPECT_EQ((*gelezen)[0].naam, "Aansluiting");
    EXPECT_EQ(vz::Json((*gelezen)[0].rijen[1]), vz::Json::parse(R"(["K1", "Kabel", null, 4, null, 2.5, 21, 10, 12.1])"));
    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    const vz::Json orakel = vz::Json::parse(uitvoeren(std::string(PYTHON) + " " +
                                                      q(fs::path(VZ_BRON) / "tests/uitwissel/openpyxl_lezen.py") + " " +
                                                      q(werkmap) + " 2>&1"),
                                            nullptr, false);
    ASSERT_TRUE(orakel.is_object()) << orakel;
    EXPECT_EQ(orakel["bladen"][0]["rijen"][1], vz::Json::parse(R"(["K1", "Kabel", null, 4, null, 2.5, 21, 10, 12.1])"));
}

}  // namespace
