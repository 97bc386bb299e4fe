// Real readers and writers as oracles: openpyxl and LibreOffice read what the writer makes,
// and the reader reads LibreOffice's workbooks (and the writer's) as openpyxl does.
#include <gtest/gtest.h>

#include "gereedschap.h"
#include "hulp.h"
#include "uitwissel/xlsx.h"
#include "uitwissel/xlsxlees.h"

using namespace vz;
using namespace vzt;

namespace {

const fs::path FIXTURES = fs::path(VZ_BRON) / "tests/fixtures/xlsx";

// The sheets as openpyxl reads them, in the reader's form.
Json openpyxl(const fs::path& bestand) {
    // stderr is merged into the output, so a traceback or warning from the script ends up in the
    // text to be parsed and spoils it as JSON.
    const std::string uit = uitvoeren(std::string(PYTHON) + " " + q(fs::path(VZ_BRON) / "tests/uitwissel/openpyxl_lezen.py") +
                                      " " + q(bestand) + " 2>&1");
    // With exceptions off, text that isn't JSON gives a discarded value instead of throwing.
    return Json::parse(uit, nullptr, false);
}

// The reader's answer in the form of the script's JSON. A failed read gives the error text as a
// JSON string, which equals no workbook object, so a failing comparison prints the reason.
Json gelezen(const std::string& bytes) {
    auto r = xlsx_lezen(bytes);
    if (!r) return r.error();
    // Explicitly an array: a workbook without sheets must give [] and not null.
    Json bladen = Json::array();
    for (auto& b : *r) bladen.push_back({{"naam", b.naam}, {"rijen", b.rijen}});
    return {{"bladen", bladen}};
}

// Each sheet holds edge cases. The second name differs from the first only in case and comes out
// as 'omzet (2)'; the empty third name becomes 'Blad3'. The date is spelled in two ways, the
// totals row has four cells for five columns, and the text column must keep 5 and 5.0 apart and
// leave "1899-12-31" as text.
const char* DRIE_BLADEN = R"J({"bladen": [
  {"naam": "Omzet", "kolommen": [{"titel": "Naam", "soort": "tekst"}, {"titel": "Bedrag", "soort": "geld"},
     {"titel": "Datum", "soort": "datum"}, {"titel": "Aantal", "soort": "getal"}, {"titel": "Vrij"}],
   "rijen": [["Piet", 1234.5, "2024-01-15", 3, true],
             ["Ünïcode & <x>", -0.1, "15-01-2024", 2.5, false],
             {"cellen": ["Totaal (2)", 1234.4, null, 5.5], "vet": true}]},
  {"naam": "omzet", "kolommen": [{"titel": "Tekst", "soort": "tekst", "breedte": 30}],
   "rijen": [[5], [5.0], [[1, 2]], [{"a": 1}], ["regel\r\nnieuw"], ["1899-12-31"]]},
  {"naam": ""}]})J";

}  // namespace

TEST(Orakel, LibreOfficeWorkbooksReadAsOpenpyxlReadsThem) {
    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    int aantal = 0;
    for (const auto& e : fs::recursive_directory_iterator(FIXTURES)) {
        // The match is exact, so the old .xls fixture in the same folder is passed over.
        if (e.path().extension() != ".xlsx") continue;
        ++aantal;
        const Json verwacht = openpyxl(e.path());
        ASSERT_FALSE(verwacht.is_discarded()) << e.path();
        EXPECT_EQ(gelezen(lees(e.path())), verwacht) << e.path();
    }
    // Without a single workbook the loop would compare nothing and pass.
    EXPECT_GE(aantal, 1);
}

TEST(Orakel, LibreOfficeFixtureInDetail) {
    auto r = xlsx_lezen(lees(FIXTURES / "lo-gemengd.xlsx"));
    ASSERT_TRUE(r) << r.error();
    // Guards the indexing of sheets 0 to 2 below.
    ASSERT_EQ(r->size(), 3u);
    const Json& k = (*r)[0].rijen;
    EXPECT_EQ(k[1][0], "Bakkerij De Zwaan B.V.");  // formatted runs joined
    EXPECT_EQ(k[1][4], "2024-03-15");              // custom date style dd-mm-yyyy
    EXPECT_EQ(k[2][4], "2023-12-31 12:30");
    EXPECT_EQ(k[1][5], true);
    EXPECT_EQ(k[3][1], "regel een\nregel twee");   // a hidden row is read
    // Empty cells inside a row hold their place as null, so 2469 stays at index 2.
    EXPECT_EQ(k[4], Json::parse(R"(["Samengevoegd", null, 2469, null, "Gouda-Gouda", 0.1])"));
    // A row without cells is an empty array, not null.
    EXPECT_EQ(k[5], Json::array());
    EXPECT_EQ((*r)[1].naam, "Verborgen blad");
    // A sheet without rows still counts as one of the three.
    EXPECT_TRUE((*r)[2].rijen.empty());
}

// No language is given here, so the Dutch message is expected.
TEST(Orakel, OldXlsFromLibreOfficeGetsTheOldFileMessage) {
    auto r = xlsx_lezen(lees(FIXTURES / "lo-gemengd.xls"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Dit is een oud Excel-bestand (.xls). Open het in Excel en sla het op als 'Excel-werkmap (*.xlsx)'.");
}

TEST(Orakel, WriterWorkbookOpensInOpenpyxl) {
    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    TijdelijkeMap m;
    auto bytes = xlsx_schrijven(*werkmap_lezen(Json::parse(DRIE_BLADEN)));
    ASSERT_TRUE(bytes);
    schrijf(m / "w.xlsx", *bytes);
    const std::string py = R"PY(
import datetime, sys, warnings
warnings.simplefilter('ignore')
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
assert wb.sheetnames == ['Omzet', 'omzet (2)', 'Blad3'], wb.sheetnames
for ws in wb.worksheets:
    assert ws.freeze_panes == 'A2', ws.freeze_panes
o = wb['Omzet']
assert o['B2'].number_format == '"€ "#,##0.00', o['B2'].number_format
assert o['C2'].number_format == 'dd\\-mm\\-yyyy', o['C2'].number_format
assert o['C2'].value == datetime.datetime(2024, 1, 15) and o['C3'].value == datetime.datetime(2024, 1, 15)
assert o['A1'].font.b and o['E1'].font.b and not o['A2'].font.b and o['A4'].font.b and o['B4'].font.b
assert o['A1'].value == 'Naam' and o['E2'].value == '\u2713' and o['B2'].value == 1234.5 and o['D3'].value == 2.5
assert o['E3'].value in ('', None) and o['E3'].data_type == 's'
assert o['B4'].number_format == '"€ "#,##0.00' and o['A2'].number_format == '@'
widths = [o.column_dimensions[c].width for c in 'ABCDE']
assert widths == [15.0, 14.0, 12.0, 14.0, 8.0], widths  # date texts count their characters
t = wb['omzet (2)']
assert [t.cell(r, 1).value for r in range(2, 8)] == ['5', '5.0', '[1,2]', '{"a":1}', 'regel\nnieuw', '1899-12-31']
assert t.column_dimensions['A'].width == 30.0
assert wb['Blad3'].max_row == 1 and wb['Blad3']['A1'].value is None
print('ok')
)PY";
    // 'ok' is printed after the last assert, so any failed one makes the output differ.
    EXPECT_EQ(python(py, q(m / "w.xlsx")), "ok\n");
    // The reader gives back what openpyxl sees.
    const Json verwacht = openpyxl(m / "w.xlsx");
    EXPECT_EQ(gelezen(*bytes), verwacht);
    // Pins one row by value, since the comparison above only shows that both readers agree. Index
    // 0 holds the titles; the date comes back as ISO text and true as a check mark.
    EXPECT_EQ(verwacht["bladen"][0]["rijen"][1], Json::parse(R"(["Piet", 1234.5, "2024-01-15", 3, "✓"])"));
}

TEST(Orakel, WriterWorkbookInLibreOffice) {
    VZ_PROGRAMMA_VEREIST("libreoffice");
    TijdelijkeMap m;
    auto bytes = xlsx_schrijven(*werkmap_lezen(Json::parse(DRIE_BLADEN)));
    ASSERT_TRUE(bytes);
    schrijf(m / "w.xlsx", *bytes);
    // Starts as a failure, so only a reported exit status of 0 passes. The conversion runs inside
    // the temporary folder, where the CSV files land, and with its own profile there, so that a
    // LibreOffice already running on the user's profile doesn't take over the call.
    int rc = -1;
    // Every sheet to its own CSV file, values as shown, in US English.
    uitvoeren("cd " + q(m.pad) + " && libreoffice -env:UserInstallation=file://" + (m / "profiel").string() +
                  " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,"
                  "false,-1' w.xlsx >/dev/null 2>&1",
              &rc);
    ASSERT_EQ(rc, 0);
    // Amounts of a thousand or more are quoted because their separator is the CSV's comma: 1234.5
    // shows as "€ 1,234.50", while -0.1 needs no quotes. False shows as nothing and the totals row
    // lacks a fifth cell, so both lines end in a comma.
    EXPECT_EQ(lees(m / "w-Omzet.csv"),
              "Naam,Bedrag,Datum,Aantal,Vrij\n"
              "Piet,\"€ 1,234.50\",15-01-2024,3,✓\n"
              "Ünïcode & <x>,-€ 0.10,15-01-2024,2.5,\n"
              "Totaal (2),\"€ 1,234.40\",,5.5,\n");
    // Quotes inside a field are doubled, and the \r\n of the input has become a single \n within
    // its quoted field.
    EXPECT_EQ(lees(m / "w-omzet (2).csv"), "Tekst\n5\n5.0\n\"[1,2]\"\n\"{\"\"a\"\":1}\"\n\"regel\nnieuw\"\n1899-12-31\n");
    // A sheet without columns or rows still gets its file, with one empty line.
    EXPECT_EQ(lees(m / "w-Blad3.csv"), "\n");
}
