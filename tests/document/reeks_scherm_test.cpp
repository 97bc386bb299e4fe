// Series output through the real window: separate PDFs into a folder that already holds
// three of their names, a folder that is gone (the folder dialog, cancelled), and the
// series dialog with real documents running a series itself. While the program works, this
// test watches its temporary PDF folder: never more than three documents are in the making.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "documentdata.h"
#include "gereedschap.h"
#include "schermstappen.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;

TEST(ReeksScherm, LossePdfsEnHetVenster) {
    VZ_PROGRAMMA_VEREIST("chromium");
    toets::Schermmap sm;
    const fs::path& map = sm.pad;
    const fs::path db = map / "zaak.sqlite";
    {
        Documenten d;
        d.rij("klanten", {{"KlantID", 2}, {"Bedrijfsnaam", "Zezudo BV"}, {"VolledigeNaam", "Jan de Vries"}});
        // Handles 1 to 10 get the numbers 2025-0041 to 2025-0050; odd handles belong to customer 1
        // and even ones to customer 2. The file names expected further down follow the same rule.
        for (int h = 1; h <= 10; ++h) {
            d.document(h, {{"FullCardID", "2025-00" + std::to_string(40 + h)}, {"KlantID", h % 2 ? 1 : 2},
                           {"CardDatum", "2025-03-" + std::string(h < 10 ? "0" : "") + std::to_string(h)}});
            d.regel(h, 1, {{"Omschrijving", "Eiken tafel"}, {"EenheidsPrijsExclBTW", 100.0 * h}});
            d.totalen_opslaan(h);
        }
        d.betaling(2, 242.0);
        { Db dicht = std::move(d.db); }
        // The database object has been moved into a block that has already ended, so it is
        // destroyed before the file is copied.
        fs::copy_file(d.pad, db);
    }
    const fs::path uit = map / "uit", uit2 = map / "uit2";
    fs::create_directories(uit);
    fs::create_directories(uit2);
    // These are the names of documents 1, 4 and 9. Their content is no PDF, so the later check of
    // the first bytes shows that they were really replaced.
    for (const char* n : {"Factuur Bakkerij 2025-0041.pdf", "Factuur Zezudo BV 2025-0044.pdf", "Factuur Bakkerij 2025-0049.pdf"})
        std::ofstream(uit / n) << "oud";
    fs::create_directories(map / "bin");
    // This zenity writes each argument on a line of the log and exits with 1, which is how the
    // real one reports a cancelled dialog. The path goes through string() because streaming a path
    // object would put quotes round it.
    std::ofstream(map / "bin" / "zenity") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (map / "zenity.log").string()
                                          << "'\nexit 1\n";
    std::ofstream(map / "bin" / "xdg-open") << "#!/bin/sh\nexit 0\n";
    fs::permissions(map / "bin" / "zenity", fs::perms::owner_all);
    fs::permissions(map / "bin" / "xdg-open", fs::perms::owner_all);

    // The program's PDF folder: TMPDIR is the test folder and XDG_RUNTIME_DIR is not passed on.
    const fs::path pdfmap = map / ("VELDORIX-ZEV-" + std::to_string(::getuid())) / "pdf";
    std::atomic<bool> kijken{true};
    std::atomic<int> hoogste{0};
    std::thread wachter([&] {
        // Counts the matching files about every 2 ms and keeps the highest count. Before the
        // folder exists the iterator only sets ec and the count stays 0; a throwing iterator would
        // end the whole process from this thread.
        while (kijken) {
            int n = 0;
            std::error_code ec;
            for (fs::directory_iterator it(pdfmap, ec), eind; !ec && it != eind; it.increment(ec))
                if (it->path().filename().string().rfind("document-", 0) == 0) ++n;
            if (n > hoogste) hoogste = n;
            ::usleep(2000);
        }
    });

    // The object is left open after "map: " so that each call can add its own folder and the
    // closing brace.
    const std::string args = "{cardsHandles: [1,2,3,4,5,6,7,8,9,10], uitvoer: 'los', voorwaarden: false, zonderLogos: false, "
                             "stempel: '', exemplaren: 1, naam: null, taal: 'nl', map: ";
    const std::string png_dialoog = (map / "reeks-dialoog.png").string(), png_klaar = (map / "reeks-klaar.png").string();
    // The first step installs the listener on the page and the later ones empty the same list, so
    // each step returns only its own events. The second names a folder that was never made. The
    // third stores uit2 as the folder, so the dialog's series does not touch the files of the
    // first.
    std::vector<std::string> stappen{
        "window.__ev = []; document.addEventListener('reeks', e => window.__ev.push(e.detail));"
        "const a = await invoke('reeks_uitvoer', " + args + "'" + uit.string() + "'});"
        "await wacht(() => __ev.some(e => e.fase === 'klaar'));"
        "return {a, ev: __ev};",
        "__ev.length = 0;"
        "const a = await invoke('reeks_uitvoer', " + args + "'" + (uit / "weg").string() + "'});"
        "await wachtTotRustig(); return {a, ev: __ev};",
        "localStorage.setItem('reeksOpties', JSON.stringify({uitvoer: 'los', map: '" + uit2.string() + "', soorten: ['factuur']}));"
        "Reeks.open({periode: 'alles'});"
        "await wacht(() => document.querySelectorAll('.rk-tabel tr[data-h]').length === 10);"
        "const rijen = [...document.querySelectorAll('.rk-tabel tr[data-h]')];"
        "return {n: rijen.length, eerste: rijen[0].title, cellen: [...rijen[0].cells].map(c => c.textContent),"
        " kop: q('.rk-kop').textContent, voorbeeld: q('.rk-patroon').textContent};",
        "@schermafdruk " + png_dialoog + " 1400x800",
        "__ev.length = 0; q('[data-u=start]').click();"
        "await wacht(() => q('.rk-uitkomst'), 60000);"
        "return {uitkomst: q('.rk-uitkomst').textContent, klaar: __ev.filter(e => e.fase === 'klaar').length};",
        "@schermafdruk " + png_klaar + " 1400x800",
    };
    auto r = toets::stappen_draaien(
        map, stappen,
        {"VELDORIX_DB=" + db.string(), "DISPLAY=:99", "PATH=" + (map / "bin").string() + ":" + std::getenv("PATH")});
    // The flag must be cleared before join, or the thread would never end. Both come before the
    // first ASSERT, because returning with a joinable thread terminates the program.
    kijken = false;
    wachter.join();
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), stappen.size()) << r.run.uit << r.run.fout;
    SCOPED_TRACE(r.run.uit);

    const Json& los = r.waarden[0];
    EXPECT_EQ(los["a"]["klaar"], 10);
    EXPECT_EQ(los["a"]["vervangen"], 3);
    EXPECT_EQ(los["a"]["fouten"], Json::array());
    const Json& ev = los["ev"];
    ASSERT_FALSE(ev.empty());
    // Every event but the last must report progress. Writing i + 1 < size avoids an unsigned
    // subtraction.
    for (std::size_t i = 0; i + 1 < ev.size(); ++i) EXPECT_EQ(ev[i]["fase"], "bezig") << i;
    EXPECT_EQ(ev.back()["fase"], "klaar");
    EXPECT_EQ(ev.back()["klaar"], 10);
    for (int h = 1; h <= 10; ++h) {
        const std::string naam = std::string(h % 2 ? "Factuur Bakkerij" : "Factuur Zezudo BV") + " 2025-00" +
                                 std::to_string(40 + h) + ".pdf";
        EXPECT_EQ(toets::bestand_lezen(uit / naam).substr(0, 5), "%PDF-") << naam;
    }
    // The lower bound proves that the watcher looked in the right folder; without it, a wrong path
    // would give 0 and pass the upper bound.
    EXPECT_GE(hoogste.load(), 1);
    EXPECT_LE(hoogste.load(), 3);

    const Json& weg = r.waarden[1];
    // A cancelled dialog gives this single field, and no series event may have been sent.
    EXPECT_EQ(weg["a"], Json({{"geannuleerd", true}}));
    EXPECT_EQ(weg["ev"], Json::array());
    const std::string zenity = toets::bestand_lezen(map / "zenity.log");
    EXPECT_NE(zenity.find((uit / "weg").string()), std::string::npos) << zenity;

    const Json& dlg = r.waarden[2];
    EXPECT_EQ(dlg["n"], 10);
    EXPECT_EQ(dlg["eerste"], "Factuur Bakkerij 2025-0041.pdf");
    EXPECT_EQ(dlg["cellen"][1], "2025-0041");
    EXPECT_NE(dlg["voorbeeld"].get<std::string>().find("Factuur Bakkerij 2025-0041.pdf"), std::string::npos);

    // Index 4 is the step that clicks start; index 3 belongs to the screenshot before it.
    const Json& klaar = r.waarden[4];
    EXPECT_NE(klaar["uitkomst"].get<std::string>().find("10 PDF's gemaakt"), std::string::npos) << klaar;
    EXPECT_EQ(klaar["klaar"], 1);
    EXPECT_TRUE(fs::exists(uit2 / "Factuur Zezudo BV 2025-0050.pdf"));
    EXPECT_TRUE(fs::exists(png_dialoog));
}

}  // namespace
}  // namespace vz::test
