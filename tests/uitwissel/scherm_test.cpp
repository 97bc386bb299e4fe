// The direct commands excel_bewaar and uitwissel_lees, with a stand-in zenity that records
// its arguments and answers, and a recording xdg-open, both first on PATH.

#include <gtest/gtest.h>

#include "gereedschap.h"

#include "bureaublad.h"
#include "geheugengrens.h"
#include "grenswerkmappen.h"
#include "hulp.h"
#include "kern/base64.h"
#include "kern/taal.h"
#include "panieken.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "uitwissel/uitwisselscherm.h"
#include "uitwissel/xlsx.h"
#include "uitwissel/xlsxlees.h"
#include "uitwissel/zip.h"

using namespace vz;
using namespace vzt;

namespace {

const char* WERKMAP = R"({"bladen": [{"naam": "Lijst", "kolommen": [{"titel": "Naam"}, {"titel": "Bedrag", "soort": "geld"}],
                          "rijen": [["Piet", 12.5]]}]})";

Uitkomst<Json> invoke(const std::string& naam, const Json& args, std::shared_ptr<PlatformStaat> staat = nullptr) {
    return direct_uitwissel(naam, args, std::move(staat));
}

}  // namespace

TEST(ExcelBewaar, NoSheetsNoDialog) {
    Bureaublad b;
    b.dialoog((b.m / "x.xlsx").string());
    for (const char* w : {"{}", R"({"bladen": []})", R"({"bladen": 3})"}) {
        auto r = invoke("excel_bewaar", {{"naam", "x"}, {"werkmap", Json::parse(w)}, {"taal", "en"}});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "Excel: geen bladen");
    }
    EXPECT_EQ(b.zenity(), "(geen dialoog)");
}

TEST(ExcelBewaar, SavedFileIsOpenedAndItsPathAnswered) {
    Bureaublad b;
    const fs::path doel = b.m / "Omzet- Q1-2024.xlsx";
    schrijf(doel, "oude inhoud");
    b.dialoog(doel.string());
    auto r = invoke("excel_bewaar", {{"naam", "Omzet: Q1/2024"}, {"werkmap", Json::parse(WERKMAP)}, {"taal", "en-GB"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, doel.string());
    const std::string z = b.zenity();
    EXPECT_NE(z.find("--title=Save as Excel file\n"), std::string::npos) << z;
    EXPECT_NE(z.find("--save\n"), std::string::npos);
    EXPECT_NE(z.find("--filename=Omzet- Q1-2024.xlsx\n"), std::string::npos) << z;
    EXPECT_NE(z.find("--file-filter=Excel workbook | *.xlsx\n"), std::string::npos) << z;
    auto gelezen = xlsx_lezen(lees(doel));
    ASSERT_TRUE(gelezen) << gelezen.error();
    EXPECT_EQ(Json((*gelezen)[0].rijen), Json::parse(R"([["Naam", "Bedrag"], ["Piet", 12.5]])"));
    EXPECT_EQ(b.xdg(), doel.string() + "\n");
    // No temporary file is left beside it.
    for (const auto& e : fs::directory_iterator(b.m.pad))
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
}

TEST(ExcelBewaar, CancelledWritesAndOpensNothing) {
    Bureaublad b;
    b.dialoog("", 1);
    auto r = invoke("excel_bewaar", {{"naam", ""}, {"werkmap", Json::parse(WERKMAP)}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->is_null());
    EXPECT_NE(b.zenity().find("--title=Opslaan als Excel-bestand\n"), std::string::npos);
    EXPECT_NE(b.zenity().find("--filename=Export.xlsx\n"), std::string::npos);
    // The next save opens its file, and only that one: the cancelled one opened nothing.
    const fs::path daarna = b.m / "daarna.xlsx";
    b.dialoog(daarna.string());
    ASSERT_TRUE(invoke("excel_bewaar", {{"naam", "daarna"}, {"werkmap", Json::parse(WERKMAP)}}));
    EXPECT_EQ(b.xdg(), daarna.string() + "\n");
}

TEST(ExcelBewaar, UnwritableTargetKeepsWhatWasThere) {
    Bureaublad b;
    const fs::path map = b.m / "bezet.xlsx";
    fs::create_directories(map / "binnen");
    b.dialoog(map.string());
    auto r = invoke("excel_bewaar", {{"naam", "bezet"}, {"werkmap", Json::parse(WERKMAP)}, {"taal", "nl"}});
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Kan " + map.string() + " niet schrijven (")) << r.error();
    EXPECT_TRUE(r.error().ends_with("). Staat het bestand nog open in Excel?")) << r.error();
    EXPECT_TRUE(fs::is_directory(map / "binnen"));
    EXPECT_EQ(b.xdg(false), "(niet geopend)");
    // A folder that cannot be written at all.
    b.dialoog((b.m / "bestaat-niet" / "x.xlsx").string());
    auto r2 = invoke("excel_bewaar", {{"naam", "x"}, {"werkmap", Json::parse(WERKMAP)}, {"taal", "de"}});
    ASSERT_FALSE(r2);
    EXPECT_NE(r2.error().find("kann nicht geschrieben werden"), std::string::npos) << r2.error();
}

TEST(ExcelBewaar, MissingArgumentsAreRefusedBeforeAnything) {
    Bureaublad b;
    b.dialoog((b.m / "x.xlsx").string());
    EXPECT_FALSE(invoke("excel_bewaar", {{"werkmap", Json::parse(WERKMAP)}}));
    EXPECT_FALSE(invoke("excel_bewaar", {{"naam", "x"}}));
    EXPECT_EQ(b.zenity(), "(geen dialoog)");
}

TEST(ExcelBewaar, RoleWithoutTheExportRightGetsTheRefusalAndNoDialog) {
    Bureaublad b;
    b.dialoog((b.m / "x.xlsx").string());
    auto staat = std::make_shared<PlatformStaat>();
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    staat->database.reset(new DatabaseStaat{"", std::move(*db), {}, nullptr, {}});
    // The users subsystem's answer for a role without the right.
    staat->lokale_weg = [](DatabaseStaat&, const Aanroeper&, std::string_view naam, const Json& args) -> Uitkomst<Json> {
        if (naam == "rechten_eis" && args.value("wat", "") == "export")
            return fout(tekst_in_taal(huidige_taal(), {"Je mag niet exporteren.", "You may not export.", ""}));
        return Json(nullptr);
    };
    auto r = invoke("excel_bewaar", {{"naam", "x"}, {"werkmap", Json::parse(WERKMAP)}, {"taal", "en"}}, staat);
    staat->lokale_weg = nullptr;
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "You may not export.");
    EXPECT_EQ(b.zenity(), "(geen dialoog)");
}

TEST(UitwisselLees, DroppedFiles) {
    Bureaublad b;
    b.dialoog((b.m / "x.xlsx").string());
    const std::string werkmap = *xlsx_schrijven(*werkmap_lezen(Json::parse(WERKMAP)));
    auto r = invoke("uitwissel_lees", {{"data", "  " + base64_coderen(werkmap) + "\n"}, {"naam", "lijst.XLSM"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, Json::parse(R"({"bestand": "lijst.XLSM", "bladen": [{"naam": "Lijst", "afgekapt": false,
                                   "afgekaptKolommen": false, "afgekaptRijen": false,
                                   "rijen": [["Naam", "Bedrag"], ["Piet", 12.5]]}]})"));
    auto zonder_naam = invoke("uitwissel_lees", {{"data", base64_coderen(werkmap)}});
    ASSERT_TRUE(zonder_naam);
    EXPECT_EQ((*zonder_naam)["bestand"], "");
    for (const char* slecht : {"QR==", "abc", "!!!!", "QQ=", "QQ==QQ=="}) {
        auto f = invoke("uitwissel_lees", {{"data", slecht}, {"taal", "en"}});
        ASSERT_FALSE(f) << slecht;
        EXPECT_EQ(f.error(), "This file cannot be read.");
    }
    auto leeg = invoke("uitwissel_lees", {{"data", ""}, {"taal", "nl"}});
    ASSERT_FALSE(leeg);
    EXPECT_EQ(leeg.error(),
              "Dit is geen Excel-bestand (.xlsx). Sla het in Excel op als 'Excel-werkmap (*.xlsx)' en probeer het opnieuw.");
    EXPECT_EQ(b.zenity(), "(geen dialoog)");
}

TEST(UitwisselLees, ChosenFiles) {
    Bureaublad b;
    const fs::path bestand = b.m / "Klanten 2024.xlsx";
    schrijf(bestand, *xlsx_schrijven(*werkmap_lezen(Json::parse(WERKMAP))));
    b.dialoog(bestand.string());
    auto r = invoke("uitwissel_lees", {{"taal", "de"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["bestand"], "Klanten 2024.xlsx");
    EXPECT_EQ((*r)["bladen"][0]["rijen"][1], Json::parse(R"(["Piet", 12.5])"));
    const std::string z = b.zenity();
    EXPECT_NE(z.find("--title=Excel-Datei wählen\n"), std::string::npos) << z;
    EXPECT_NE(z.find("--file-filter=Excel-Arbeitsmappe | *.xlsx *.xlsm\n"), std::string::npos) << z;
    EXPECT_NE(z.find("--file-filter=Alle Dateien | *"), std::string::npos) << z;
    EXPECT_EQ(z.find("--save"), std::string::npos);

    // German whatever the program's language, for a folder chosen as the file.
    standaard_taal_zetten(EN);
    b.dialoog(b.m.pad.string());
    auto f = invoke("uitwissel_lees", {{"taal", "de"}});
    standaard_taal_zetten(NL);
    ASSERT_FALSE(f);
    EXPECT_TRUE(f.error().starts_with(b.m.pad.string() + " kann nicht gelesen werden (")) << f.error();
    EXPECT_TRUE(f.error().ends_with("). Ist die Datei noch in Excel geöffnet?")) << f.error();

    // A chosen file larger than any workbook is refused by its size, before it is read (a
    // sparse 2 GiB file: reading it would take 2 GiB of memory).
    const fs::path groot = b.m / "groot.xlsx";
    {
        std::ofstream(groot).flush();
        fs::resize_file(groot, std::uintmax_t{2} << 30);
    }
    b.dialoog(groot.string());
    auto g = invoke("uitwissel_lees", {{"taal", "nl"}});
    ASSERT_FALSE(g);
    EXPECT_EQ(g.error(), groot.string() + " is te groot voor een Excel-werkmap (meer dan 1 GiB).");

    b.dialoog("", 1);
    auto weg = invoke("uitwissel_lees", {{"taal", "nl"}});
    ASSERT_TRUE(weg);
    EXPECT_TRUE(weg->is_null());

    // An old workbook chosen from disk.
    b.dialoog((fs::path(VZ_BRON) / "tests/fixtures/xlsx/lo-gemengd.xls").string());
    auto oud = invoke("uitwissel_lees", {{"taal", "en"}});
    ASSERT_FALSE(oud);
    EXPECT_EQ(oud.error(), "This is an old Excel file (.xls). Open it in Excel and save it as 'Excel Workbook (*.xlsx)'.");
}

// A workbook of half a megabyte on disk whose one sheet unpacks to 483 MB (mostly blanks, as
// an export padded out by an older program would be): said as too large, with the limit,
// in the screen's language, not as a file that is no workbook.
TEST(UitwisselLees, WerkmapBovenDeGrensIsTeGroot) {
    Bureaublad b;
    const std::string ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    ZipSchrijver z;
    ASSERT_TRUE(z.begin("xl/workbook.xml"));
    ASSERT_TRUE(z.schrijf("<workbook " + ns + R"(><sheets><sheet name="Blad" sheetId="1" r:id="rId1"/></sheets></workbook>)"));
    ASSERT_TRUE(z.begin("xl/_rels/workbook.xml.rels"));
    ASSERT_TRUE(z.schrijf(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                          R"(<Relationship Id="rId1" Type="x" Target="worksheets/sheet1.xml"/></Relationships>)"));
    ASSERT_TRUE(z.begin("xl/worksheets/sheet1.xml"));
    ASSERT_TRUE(z.schrijf("<worksheet " + ns + "><sheetData><row><c><v>1</v></c></row>"));
    const std::string blanco(1u << 20, ' ');
    for (int i = 0; i < 483; ++i) ASSERT_TRUE(z.schrijf(blanco));
    ASSERT_TRUE(z.schrijf("</sheetData></worksheet>"));
    auto zip = z.afsluiten();
    ASSERT_TRUE(zip);
    EXPECT_LT(zip->size(), 1u << 20);
    const fs::path bestand = b.m / "Export 2026.xlsx";
    schrijf(bestand, *zip);
    const std::pair<const char*, const char*> talen[] = {
        {"nl", "Deze werkmap is te groot om te lezen: uitgepakt is het deel 'xl/worksheets/sheet1.xml' (blad 'Blad') "
               "groter dan 256 MiB, de grens voor één deel. Verdeel de gegevens over kleinere werkmappen en probeer "
               "het opnieuw."},
        {"en", "This workbook is too large to read: unpacked, the part 'xl/worksheets/sheet1.xml' (sheet 'Blad') is "
               "larger than 256 MiB, the limit for one part. Split the data over smaller workbooks and try again."},
        {"de", "Diese Arbeitsmappe ist zu groß zum Lesen: Entpackt ist der Teil 'xl/worksheets/sheet1.xml' (Blatt "
               "'Blad') größer als 256 MiB, die Grenze für einen Teil. Verteilen Sie die Daten auf kleinere "
               "Arbeitsmappen und versuchen Sie es erneut."}};
    for (const auto& [taal, melding] : talen) {
        b.dialoog(bestand.string());
        auto r = invoke("uitwissel_lees", {{"taal", taal}});
        ASSERT_FALSE(r) << taal;
        EXPECT_EQ(r.error(), melding);
    }
    // Dropped on the screen, the same bytes say the same.
    auto r = invoke("uitwissel_lees", {{"data", base64_coderen(*zip)}, {"naam", "Export 2026.xlsx"}, {"taal", "nl"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), talen[0].second);
}

// Sound workbooks of a few hundred KB that reach a limit of the reader before they reach its
// byte caps, and one whose shared strings pass the cap of one part: each is too large, with
// the limit it reached and the part it reached it in, never a file to save again.
TEST(UitwisselLees, EenGrensBereiktNoemtDeGrensEnHetDeel) {
    Bureaublad b;
    const struct {
        const char* naam;
        std::string (*maken)();
        const char* taal;
        const char* melding;
    } gevallen[] = {
        {"een rij.xlsx", rij_van_13_miljoen_cellen, "nl",
         "Deze werkmap is te groot om te lezen: een rij van het deel 'xl/worksheets/sheet1.xml' (blad 'Blad') heeft "
         "meer dan 24.000.000 XML-elementen (cellen en hun waarden), de grens voor één rij. Verwijder de overbodige "
         "cellen uit die rij en probeer het opnieuw."},
        {"kolommen.xlsx", blad_met_25_miljoen_kolommen, "en",
         "This workbook is too large to read: the part 'xl/worksheets/sheet1.xml' (sheet 'Blad') has more than "
         "24,000,000 XML elements, the limit for one part. Split the data over smaller workbooks and try again."},
        {"teksten.xlsx", gedeelde_teksten_van_260_mib, "de",
         "Diese Arbeitsmappe ist zu groß zum Lesen: Entpackt ist der Teil 'xl/sharedStrings.xml' (gemeinsame Texte) "
         "größer als 256 MiB, die Grenze für einen Teil. Verteilen Sie die Daten auf kleinere Arbeitsmappen und "
         "versuchen Sie es erneut."},
    };
    std::string rij;
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const std::string zip = g.maken();
        EXPECT_LT(zip.size(), 1u << 20);
        if (rij.empty()) rij = zip;
        const fs::path bestand = b.m / g.naam;
        schrijf(bestand, zip);
        b.dialoog(bestand.string());
        auto r = invoke("uitwissel_lees", {{"taal", g.taal}});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), g.melding);
    }
    // The same row dropped on the screen, in German.
    auto r = invoke("uitwissel_lees", {{"data", base64_coderen(rij)}, {"naam", "row.xlsx"}, {"taal", "de"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "Diese Arbeitsmappe ist zu groß zum Lesen: Eine Zeile des Teils 'xl/worksheets/sheet1.xml' (Blatt 'Blad') "
              "hat mehr als 24.000.000 XML-Elemente (Zellen und ihre Werte), die Grenze für eine Zeile. Entfernen Sie "
              "die überflüssigen Zellen aus dieser Zeile und versuchen Sie es erneut.");
}

// A workbook whose one sheet unpacks to 2 GiB (2 MB packed), with its sizes in the classic
// records and in the zip64 extra field as writers of large entries put them: the sheet is
// unpacked up to the cap of one part and refused there, too large with the limit and the part,
// never as no Excel file.
TEST(UitwisselLees, EenZipbomIsTeGrootMetDeGrensEnHetDeel) {
    Bureaublad b;
    for (const bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "zip64" : "klassiek");
        const std::string bom = blad_van_2_gib(zip64);
        EXPECT_LT(bom.size(), 4u << 20);
        const fs::path bestand = b.m / "bom.xlsx";
        schrijf(bestand, bom);
        b.dialoog(bestand.string());
        auto r = invoke("uitwissel_lees", {{"taal", "nl"}});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(),
                  "Deze werkmap is te groot om te lezen: uitgepakt is het deel 'xl/worksheets/sheet1.xml' (blad 'Blad') "
                  "groter dan 256 MiB, de grens voor één deel. Verdeel de gegevens over kleinere werkmappen en probeer "
                  "het opnieuw.");
    }
}

// A workbook dropped on the import tab in the zip64 form whose zip64 end record puts the
// directory where none can be: within a header's length of 2^64 (where the place plus the
// header's 46 bytes wraps to a small number), at 2^63 or 2^32, at the file's end. Each is no
// Excel file, answered by the direct command the tab calls, with no crash report (and so no
// answer of a cancelled dialog); the same workbook with its true place reads, and so does the
// next file.
TEST(UitwisselLees, EenZip64EindrecordDatNergensHeenWijstIsGeenExcelBestand) {
    Panieken panieken;
    const std::string werkmap = "<workbook " + GRENS_NS + R"(><sheets><sheet name="Blad" sheetId="1"/></sheets></workbook>)";
    const std::string blad = "<worksheet " + GRENS_NS + "><sheetData><row><c><v>7</v></c></row></sheetData></worksheet>";
    const std::string heel = handzip({{"xl/workbook.xml", werkmap, 0, werkmap.size()},
                                      {"xl/worksheets/sheet1.xml", blad, 0, blad.size()}},
                                     true, true);
    const std::size_t veld = heel.find(std::string("PK\6\6", 4)) + 48;
    const std::uint64_t n = heel.size();
    constexpr std::uint64_t top = ~std::uint64_t{0}, een = 1;
    for (const std::uint64_t plek : {top, top - 45, top - 46, een << 63, een << 32, n, n - 45}) {
        std::string z = heel;
        for (int i = 0; i < 8; ++i) z[veld + i] = static_cast<char>((plek >> (8 * i)) & 0xFF);
        auto r = invoke("uitwissel_lees", {{"data", base64_coderen(z)}, {"naam", "lijst.xlsx"}, {"taal", "en"}});
        ASSERT_FALSE(r) << plek << ": " << r->dump();
        EXPECT_EQ(r.error(), "This is not an Excel file (.xlsx). Save it in Excel as 'Excel Workbook (*.xlsx)' and try again.")
            << plek;
    }
    EXPECT_EQ(panieken.berichten(), std::vector<std::string>());
    auto r = invoke("uitwissel_lees", {{"data", base64_coderen(heel)}, {"naam", "lijst.xlsx"}, {"taal", "en"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["bladen"][0]["rijen"], Json::parse("[[7]]"));
}

// On a computer whose memory the workbook does not fit (the address space limited to what the
// program maps plus 128 MiB), the read is refused as too large for this computer's memory, with
// the file's name, chosen or dropped, in the request's language; the program goes on and reads
// the next file. Where the memory available is known to be too small (a system that promises
// more than it has), the part is refused before it is unpacked.
TEST(UitwisselLees, TeGrootVoorHetGeheugenNoemtHetBestandEnHetProgrammaGaatDoor) {
    VZ_GEHEUGENGRENS_VEREIST();
    Bureaublad b;
    const std::string rijen = rijen_van_200_mib(), teksten = teksten_van_200_mib();
    const fs::path gekozen = b.m / "klanten 2026.xlsx";
    schrijf(gekozen, rijen);
    b.dialoog(gekozen.string());
    const std::string goed = grenswerkmap({"<worksheet " + GRENS_NS + R"(><sheetData><row><c><v>1</v></c></row>)", "",
                                            "</sheetData></worksheet>", 0});
    const Json gevallen[] = {
        {{"taal", "nl"}},
        {{"data", base64_coderen(teksten)}, {"naam", "teksten.xlsx"}, {"taal", "en"}},
    };
    const auto uit = begrensd_uitvoeren(std::size_t{128} << 20, [&] {
        std::string antwoord;
        for (const Json& args : gevallen) {
            auto r = invoke("uitwissel_lees", args);
            antwoord += (r ? "gelezen" : r.error()) + "\n";
        }
        auto r = invoke("uitwissel_lees", {{"data", base64_coderen(goed)}, {"naam", "klein.xlsx"}, {"taal", "de"}});
        antwoord += r ? (*r)["bestand"].get<std::string>() : r.error();
        return antwoord;
    });
    EXPECT_TRUE(uit.normaal) << "signaal " << uit.signaal << ": " << uit.antwoord;
    EXPECT_EQ(uit.antwoord,
              "klanten 2026.xlsx is te groot voor het geheugen van deze computer. Sluit andere programma's, of verdeel "
              "de gegevens over kleinere bestanden, en probeer het opnieuw.\n"
              "teksten.xlsx is too large for this computer's memory. Close other programs, or split the data over "
              "smaller files, and try again.\n"
              "klein.xlsx");
    // 64 MiB said to be available: the sheet's 200 MiB are refused before anything is unpacked.
    auto r = met_taal(NL, [&] { return xlsx_lezen(rijen, "klanten 2026.xlsx", std::uint64_t{64} << 20); });
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("klanten 2026.xlsx is te groot voor het geheugen van deze computer.")) << r.error();
    EXPECT_TRUE(xlsx_lezen(goed, "klein.xlsx", std::uint64_t{64} << 20)) << "a small workbook fits";
}
