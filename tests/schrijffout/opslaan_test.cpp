// Disk full and I/O errors at every write of saving a PDF and a workbook where the user chose:
// the file the user had under that name stays whole, or the new one is there whole, and
// nothing else is left beside it.
#include <gtest/gtest.h>

#include "bureaublad.h"
#include "directomgeving.h"
#include "kern/taal.h"
#include "lus.h"
#include "tools/afwachten.h"
#include "tools/variabele.h"
#include "uitwissel/xlsxlees.h"

using namespace vz;
using namespace vz::test;
namespace fs = std::filesystem;

namespace {

const std::string OUD = "de vorige versie van het bestand";

// The failure of a write as the user reads it: the file named, and the disk.
void schijf_melding(const Uitkomst<Json>& a, const fs::path& doel) {
    ASSERT_FALSE(a) << "answered success: " << *a;
    EXPECT_TRUE(a.error().starts_with("Kan " + doel.string() + " niet schrijven: ")) << a.error();
    EXPECT_TRUE(a.error().ends_with("de schijf is vol.") || a.error().ends_with("de schijf gaf een schrijffout."))
        << a.error();
}

void alleen(const fs::path& map, const std::vector<std::string>& namen) {
    for (const auto& e : fs::directory_iterator(map)) {
        const std::string n = e.path().filename().string();
        EXPECT_NE(std::find(namen.begin(), namen.end(), n), namen.end()) << n << " left behind";
    }
}

// Each saved file is opened (a detached xdg-open): wait for the `n` starts before the
// stand-in's folder goes.
void geopend(const fs::path& log, std::size_t n) {
    EXPECT_TRUE(afwachten([&] {
        const std::string t = vzt::lees(log);
        return static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n')) >= n;
    })) << "opened " << n << " times";
}

bool hele_pdf(const std::string& s) { return s.starts_with("%PDF-") && s.find("%%EOF", s.size() - 32) != std::string::npos; }

}  // namespace

// document_pdf: the document rendered in the PDF browser, written where the save dialog
// said (over an older file), recorded in the document's history.
TEST(Schrijffout, PdfOpslaan) {
    VZ_PROGRAMMA_VEREIST("chromium");
    lus("saving a PDF chosen by the user", [](const Storing& f) -> std::uint64_t {
        DirectOmgeving o([](Documenten& d) {
            d.document(7, {{"FullCardID", "F-2025-0042"}});
            d.regel(7, 1, {{"Omschrijving", "Eiken tafel"}, {"EenheidsPrijsExclBTW", 750.0}});
        });
        const TijdelijkeMap t("vz-pdf");
        const fs::path doel = t.pad / "gekozen.pdf";
        vzt::schrijf(doel, OUD);
        // the PDF's temporary folder made afresh in each run, so that each makes the same calls
        fs::create_directories(t.pad / "run");
        const Omgeving run("XDG_RUNTIME_DIR", (t.pad / "run").string());
        o.maak("zenity", "echo '" + doel.string() + "'\n");
        Uitkomst<Json> a = fout(std::string());
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            a = met_taal(NL, [&] { return o.invoke("document_pdf", {{"cardsHandle", 7}}); });
            geteld = schrijffout::geteld();
        }
        const std::string stand = vzt::lees(doel);
        if (f.n == 0) {
            EXPECT_TRUE(a) << a.error();
            EXPECT_TRUE(hele_pdf(stand));
            EXPECT_EQ(o.historie(7), "6:gekozen.pdf");
            geopend(o.bin / "xdg.log", 1);
            return geteld;
        }
        alleen(t.pad, {"gekozen.pdf", "run"});
        EXPECT_EQ(db_heel(o.d.pad.string()), "ok");
        if (a) {
            // only the history could have failed (it is logged): the PDF itself is saved
            EXPECT_TRUE(hele_pdf(stand));
            EXPECT_TRUE(o.historie(7) == "" || o.historie(7) == "6:gekozen.pdf") << o.historie(7);
        } else {
            if (a.error().starts_with("Tijdelijke map: ")) {
                EXPECT_TRUE(a.error() == "Tijdelijke map: de schijf is vol" ||
                            a.error() == "Tijdelijke map: de schijf gaf een schrijffout")
                    << a.error();
            } else {
                schijf_melding(a, doel);
            }
            EXPECT_TRUE(stand == OUD || hele_pdf(stand)) << stand.substr(0, 16);
            EXPECT_EQ(o.historie(7), "");
        }
        auto opnieuw = o.invoke("document_pdf", {{"cardsHandle", 7}});
        EXPECT_TRUE(opnieuw) << opnieuw.error();
        EXPECT_TRUE(hele_pdf(vzt::lees(doel)));
        geopend(o.bin / "xdg.log", a ? 2 : 1);
        return geteld;
    });
}

// excel_bewaar: the workbook made in memory, written where the save dialog said (over an
// older file).
TEST(Schrijffout, WerkmapOpslaan) {
    const Json werkmap = Json::parse(R"({"bladen": [{"naam": "Lijst", "kolommen": [{"titel": "Naam"},
        {"titel": "Bedrag", "soort": "geld"}], "rijen": [["Piet", 12.5], ["Joke", 7.25]]}]})");
    lus("saving a workbook chosen by the user", [&](const Storing& f) -> std::uint64_t {
        vzt::Bureaublad b;
        const fs::path map = b.m / "gekozen", doel = map / "Omzet.xlsx";
        fs::create_directories(map);
        vzt::schrijf(doel, OUD);
        b.dialoog(doel.string());
        Uitkomst<Json> a = fout(std::string());
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            a = vzt::direct_uitwissel("excel_bewaar", {{"naam", "Omzet"}, {"werkmap", werkmap}, {"taal", "nl"}});
            geteld = schrijffout::geteld();
        }
        auto heel = [&] {
            auto w = xlsx_lezen(vzt::lees(doel));
            return w && Json((*w)[0].rijen) == Json::parse(R"([["Naam", "Bedrag"], ["Piet", 12.5], ["Joke", 7.25]])");
        };
        if (f.n == 0) {
            EXPECT_TRUE(a) << a.error();
            EXPECT_TRUE(heel());
            geopend(b.m / "xdg.log", 1);
            return geteld;
        }
        schijf_melding(a, doel);
        EXPECT_TRUE(vzt::lees(doel) == OUD || heel());
        alleen(map, {"Omzet.xlsx"});
        auto opnieuw = vzt::direct_uitwissel("excel_bewaar", {{"naam", "Omzet"}, {"werkmap", werkmap}});
        EXPECT_TRUE(opnieuw) << opnieuw.error();
        EXPECT_TRUE(heel());
        geopend(b.m / "xdg.log", 1);
        return geteld;
    });
}
