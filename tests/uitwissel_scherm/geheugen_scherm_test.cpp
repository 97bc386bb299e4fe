// A workbook of 21 MB dropped on the import tab while the program's address space is limited to
// what it maps plus a little room (as `prlimit --as` does), at a few sizes of that room: each
// drop is answered, told too large for this computer's memory, or not enough memory for
// reading it, or read; never the end of the program, never a tab that waits for good, never
// the silence of a cancelled dialog. Without the limit it is read.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "grenswerkmappen.h"
#include "kiesdialoog.h"
#include "overname/nieuw.h"
#include "schermstappen.h"

namespace fs = std::filesystem;
using vz::toets::SJson;

namespace {

// A workbook of one sheet of 45 000 rows of text, stored unpacked: 21 MB on disk as well.
std::string werkmap_van_21_mb() {
    std::string blad = "<worksheet " + vzt::GRENS_NS + "><sheetData>";
    for (int i = 0; blad.size() < std::size_t{21} << 20; ++i)
        blad += "<row><c t=\"inlineStr\"><is><t>Klant " + std::to_string(i) + " " + std::string(420, 'k') +
                "</t></is></c></row>";
    blad += "</sheetData></worksheet>";
    auto opgeslagen = [](std::string naam, std::string data) {
        const auto n = data.size();
        return vzt::HandIngang{std::move(naam), std::move(data), 0, n};
    };
    return vzt::handzip(
        {opgeslagen("xl/workbook.xml",
                    "<workbook " + vzt::GRENS_NS + R"(><sheets><sheet name="Blad" sheetId="1" r:id="rId1"/></sheets></workbook>)"),
         opgeslagen("xl/_rels/workbook.xml.rels",
                    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                    R"(<Relationship Id="rId1" Type="x" Target="worksheets/sheet1.xml"/></Relationships>)"),
         opgeslagen("xl/worksheets/sheet1.xml", std::move(blad))},
        false);
}

// The workbook dropped on the tab, and what the tab shows once it is no longer busy.
constexpr const char* SLEPEN = R"(
const dq = s => q('#uitwDlg ' + s);
const dt = new DataTransfer();
dt.items.add(new File([window.__groot], 'groot.xlsx'));
dq('.uitw-sleep').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
await wacht(() => !dq('.uitw-bezig'), 120000);
await wachtTotRustig();
return { bestand: dq('.uitw-bestand b') ? dq('.uitw-bestand b').textContent : null,
  fouten: [...document.querySelectorAll('#uitwDlg .uitw-fout')].map(x => x.textContent.trim()) };)";

}  // namespace

TEST(UitwisselScherm, GeslepenWerkmapMetTeWeinigGeheugen) {
    VZ_PROGRAMMA_VEREIST("chromium");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a limited address space does not fit the sanitizer's shadow memory";
#endif
    vz::toets::Schermmap map;
    const fs::path db = map.pad / "veldorix.sqlite";
    ASSERT_TRUE(vz::database_nieuw_maken(db.string()));
    const std::string werkmap = werkmap_van_21_mb();
    ASSERT_GE(werkmap.size(), std::size_t{21} << 20);
    std::ofstream(map.pad / "groot.xlsx", std::ios::binary) << werkmap;
    // The page takes the workbook from the program's open dialog once, before any limit, and
    // drops that file each time.
    const auto bin = vz::toets::kiesdialoog(map.pad, {(map.pad / "groot.xlsx").string()});
    std::vector<std::string> stappen{R"(
await wacht(() => window.vzKlaar);
Uitwissel.open('import');
await wacht(() => q('#uitwDlg .uitw-inhoud'));
window.__groot = (await bestandenKiezen({ titel: 'Werkmap' }))[0];
await wachtTotRustig();
return window.__groot.size;)"};
    const std::vector<int> ruimtes{32, 64, 128};
    for (int mb : ruimtes) {
        stappen.push_back("@geheugengrens " + std::to_string(mb));
        stappen.push_back(SLEPEN);
    }
    stappen.push_back("@geheugengrens uit");
    stappen.push_back(SLEPEN);
    vz::toets::Diensten stil;
    auto omgeving = stil.omgeving();
    omgeving.push_back("VELDORIX_DB=" + db.string());
    // The stand-in dialog answers only where the program finds a display to show it on.
    omgeving.push_back("DISPLAY=:99");
    omgeving.push_back("PATH=" + bin.string() + ":" + std::getenv("PATH"));
    const auto r = vz::toets::stappen_draaien(map.pad, stappen, omgeving);
    SCOPED_TRACE(r.run.fout + r.run.uit);
    ASSERT_EQ(r.run.code, 0) << "the program ended, or a drop was never answered";
    ASSERT_EQ(r.waarden.size(), stappen.size());
    EXPECT_EQ(r.waarden[0], werkmap.size());
    const std::string te_groot = "groot.xlsx is te groot voor het geheugen van deze computer.";
    const std::string tekort = "Niet genoeg geheugen voor de opdracht uitwissel_lees.";
    for (std::size_t i = 0; i < ruimtes.size(); ++i) {
        const SJson& a = r.waarden[2 + 2 * i];
        SCOPED_TRACE(std::to_string(ruimtes[i]) + " MB: " + a.dump());
        if (a["fouten"].empty()) {
            EXPECT_EQ(a["bestand"], "groot.xlsx") << "a drop with neither its file nor a word is the silence of a cancel";
            continue;
        }
        ASSERT_EQ(a["fouten"].size(), 1u);
        const std::string f = a["fouten"][0];
        EXPECT_TRUE(f.starts_with(te_groot) || f.starts_with(tekort)) << f;
    }
    EXPECT_EQ(r.waarden.back()["bestand"], "groot.xlsx");
}
