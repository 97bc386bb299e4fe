// The workbook model and writer: reading the Werkmap, names, cells, widths, limits.
#include "uitwissel/xlsx.h"

#include <gtest/gtest.h>

#include "hulp.h"
#include "kern/taal.h"

using namespace vz;
using namespace vzt;

namespace {

// Parses the JSON and hands back its sheets. A refusal is recorded as a failure with the reader's
// own message, and the test then goes on with an empty list, so a caller that indexes the result
// asserts its size first.
std::vector<WerkmapBlad> model(const char* json) {
    auto r = werkmap_lezen(Json::parse(json));
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    return r ? *r : std::vector<WerkmapBlad>{};
}

// The XML of one part of a written package, through Info-ZIP's unzip.
std::string deel(const std::string& pakket, const std::string& naam) {
    // The folder has to live until unzip is done, since unzip reads the package from disk. The
    // part name stands between single quotes in the shell and unzip takes it as a pattern:
    // brackets, as in [Content_Types].xml, would be read as a set of characters. The tests ask for
    // plain names.
    TijdelijkeMap m;
    schrijf(m / "w.xlsx", pakket);
    return uitvoeren("unzip -p " + q(m / "w.xlsx") + " '" + naam + "'");
}

// n counts from 1, as the part names do: sheet1.xml is the first sheet of the JSON list.
std::string werkblad(const char* json, int n = 1) {
    auto bytes = xlsx_schrijven(model(json));
    EXPECT_TRUE(bytes.has_value());
    return deel(*bytes, "xl/worksheets/sheet" + std::to_string(n) + ".xml");
}

}  // namespace

// Whatever has no filled array under "bladen" gets the same refusal: a missing key, an empty
// array, an object, a string, or a root that is no object. The text is equal in the three
// languages.
TEST(WerkmapLezen, OnlyAMissingOrEmptySheetListIsRefused) {
    for (const char* j : {"{}", R"({"bladen": []})", R"({"bladen": {}})", "[]", "null", R"({"bladen": "x"})"}) {
        for (Taal t : {NL, EN, DE}) {
            auto r = met_taal(t, [&] { return werkmap_lezen(Json::parse(j)); });
            ASSERT_FALSE(r.has_value()) << j;
            EXPECT_EQ(r.error(), "Excel: geen bladen");
        }
    }
    // An element that is no object, here 7, still becomes a blank sheet, so two elements give two
    // sheets and positions are kept.
    auto b = model(R"({"bladen": [{}, 7]})");
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].naam, "");
    EXPECT_TRUE(b[0].kolommen.empty());
    EXPECT_TRUE(b[1].rijen.empty());
}

// A wrong value falls back by itself and takes nothing else with it: the second column loses its
// title 1 but keeps its kind and its width 7.
TEST(WerkmapLezen, WrongTypesTakeTheirDefaults) {
    auto b = model(R"({"bladen": [{"naam": 5, "kolommen": [
        {"titel": "A", "soort": "Datum", "breedte": "12"},
        {"titel": 1, "soort": "geld", "breedte": 7},
        "x"],
      "rijen": [[1, 2], {"cellen": [1, 2]}, {"vet": true}, "x", null, {"cellen": 3, "vet": 1}]}]})");
    ASSERT_EQ(b.size(), 1u);
    const auto& s = b[0];
    EXPECT_EQ(s.naam, "");
    ASSERT_EQ(s.kolommen.size(), 3u);
    // "Datum" with a capital is no known kind, and the width "12" is a string and no number, so
    // both take the default.
    EXPECT_EQ(s.kolommen[0].soort, KolomSoort::geen);
    EXPECT_EQ(s.kolommen[0].breedte, 0);
    EXPECT_EQ(s.kolommen[1].titel, "");
    EXPECT_EQ(s.kolommen[1].soort, KolomSoort::geld);
    EXPECT_EQ(s.kolommen[1].breedte, 7.0);
    // Six entries give six rows, a string and null included, so later rows do not move up. A row
    // may be a bare array or an object with cellen and vet.
    ASSERT_EQ(s.rijen.size(), 6u);
    EXPECT_EQ(Json(s.rijen[1].cellen), Json::parse("[1,2]"));
    EXPECT_FALSE(s.rijen[1].vet);
    EXPECT_TRUE(s.rijen[2].vet);
    EXPECT_TRUE(s.rijen[2].cellen.empty());
    // Row 5 has both fields in the wrong type: cellen is a number, and vet is 1, which does not
    // count as true.
    for (int i : {3, 4, 5}) {
        EXPECT_TRUE(s.rijen[i].cellen.empty());
        EXPECT_FALSE(s.rijen[i].vet);
    }
}

TEST(Bladnamen, CleanedShortenedAndMadeUnique) {
    struct Geval {
        std::vector<std::string> in, uit;
    };
    const std::string lang31 = "abcdefghijklmnopqrstuvwxyz01234";  // 31 characters
    // Names are settled in order and compared without regard to case, Ä included. The third
    // "OMZET" gets (3) because "Omzet (2)" is taken by then. A suffix has to fit in the 31
    // characters: " (2)" takes four, so 27 of lang31 stay. An empty name becomes Blad plus its
    // position, and that too can clash, as with Blad2. Quotes go at the ends but stay inside, as
    // in it's.
    const std::vector<Geval> gevallen = {
        {{"Omzet", "omzet", ""}, {"Omzet", "omzet (2)", "Blad3"}},
        {{"Omzet", "Omzet", "OMZET"}, {"Omzet", "Omzet (2)", "OMZET (3)"}},
        {{"[2024]/Q1", "'Overzicht'", "  it's  "}, {"2024Q1", "Overzicht", "it's"}},
        {{lang31, lang31}, {lang31, lang31.substr(0, 27) + " (2)"}},
        {{std::string(40, 'x')}, {std::string(31, 'x')}},
        {{"Ärger", "ärger"}, {"Ärger", "ärger (2)"}},
        {{"Blad2", ""}, {"Blad2", "Blad2 (2)"}},
        {{"a\tb:c"}, {"abc"}},
    };
    for (const auto& g : gevallen) {
        std::vector<WerkmapBlad> b;
        for (const auto& n : g.in) b.push_back({n, {}, {}});
        EXPECT_EQ(bladnamen_maken(b), g.uit) << g.in[0];
    }
}

TEST(ExcelBestandsnaam, Cases) {
    // Forbidden characters become a dash one for one. Blanks and dots at the ends go before the
    // extension is looked at, so "Rapport.xlsx. " keeps its own; the rest is not trimmed again, so
    // "a. .xlsx" stays. The extension is matched by case, hence "lijst.XLSX.xlsx". A name with
    // nothing left becomes Export.
    const std::pair<std::string, std::string> gevallen[] = {
        {"Omzet: Q1/2024", "Omzet- Q1-2024.xlsx"},
        {"lijst.xlsx", "lijst.xlsx"},
        {"lijst.XLSX", "lijst.XLSX.xlsx"},
        {"oud.csv", "oud.xlsx"},
        {"  ...", "Export.xlsx"},
        {".xlsx", "Export.xlsx"},
        {"a. .xlsx", "a. .xlsx"},
        {"", "Export.xlsx"},
        {"Rapport.xlsx. ", "Rapport.xlsx"},
        {"\u00a0Naam\u3000", "Naam.xlsx"},
        {"a\"b<c>d|e?f*g\\h", "a-b-c-d-e-f-g-h.xlsx"},
    };
    for (const auto& [in, uit] : gevallen) EXPECT_EQ(excel_bestandsnaam(in), uit) << in;
}

TEST(XlsxDagnummer, DatesAndNonDates) {
    // Month and day are checked against 1 to 12 and 1 to 31, not against the length of the month.
    // A time may follow the year-first form, but a trailing blank spoils the day-first form. 28
    // February 1900 is 59 and 1 March is 61, which leaves 60 for the phantom day.
    const std::pair<std::string, std::optional<std::int64_t>> gevallen[] = {
        {"2024-01-15", 45306},
        {"15-01-2024", 45306},
        {"2024-01-15 13:45", 45306},
        {"2024-01-15T00:00:00Z", 45306},
        {"1970-01-01", 25569},
        {"1900-03-01", 61},
        {"2023-02-30", 44987},  // runs on to 2 March
        // Before the phantom 29 February 1900 Excel's count is the true one.
        {"1900-01-01", 1},
        {"1900-02-28", 59},
        {"1899-12-31", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-00-10", std::nullopt},
        {"2024-01-32", std::nullopt},
        {"2024-1-15", std::nullopt},
        {"15-01-24", std::nullopt},
        {"15-01-2024 ", std::nullopt},
        {"", std::nullopt},
        {"abcd-ef-gh", std::nullopt},
        {"9999-12-31", 2958465},
    };
    for (const auto& [in, uit] : gevallen) EXPECT_EQ(xlsx_dagnummer(in), uit) << in;
}

TEST(CelXml, EveryValueAndKind) {
    using K = KolomSoort;
    struct Geval {
        const char* waarde;
        K soort;
        bool vet;
        std::string xml;
    };
    // A text cell is written in place (inlineStr), without a shared strings part. Style 3 is plain
    // text and 7 bold text; bold adds 4 for money (1 to 5) and dates (2 to 6) as well.
    auto tekst = [](const char* r, int s, const char* t) {
        return std::string("<c r=\"") + r + "\" t=\"inlineStr\" s=\"" + std::to_string(s) +
               "\"><is><t xml:space=\"preserve\">" + t + "</t></is></c>";
    };
    // A number has no t attribute, since a cell without one is numeric by the file format.
    auto getal = [](const char* r, int s, const char* v) {
        return std::string("<c r=\"") + r + "\" s=\"" + std::to_string(s) + "\"><v>" + v + "</v></c>";
    };
    // The type of the value decides between text and number, and the kind mostly picks the style:
    // the string "12" stays text under getal, and the number 5 becomes text under tekst. A date
    // string turns into a day number under datum alone, and stays text when it is no valid date.
    // Null and "" write no cell, while false writes a cell with empty text.
    const Geval gevallen[] = {
        {"null", K::datum, false, ""},
        {"\"\"", K::tekst, false, ""},
        {"true", K::getal, false, tekst("B3", 3, "\u2713")},
        {"false", K::geld, true, tekst("B3", 7, "")},
        {"5", K::tekst, false, tekst("B3", 3, "5")},
        {"5.0", K::tekst, false, tekst("B3", 3, "5.0")},
        {"5", K::getal, false, getal("B3", 0, "5")},
        {"5.0", K::getal, false, getal("B3", 0, "5")},
        {"1234.5", K::geld, true, getal("B3", 5, "1234.5")},
        {"0.1", K::geen, false, getal("B3", 0, "0.1")},
        {"1e21", K::geen, false, getal("B3", 0, "1000000000000000000000")},
        {"-3", K::geld, false, getal("B3", 1, "-3")},
        {"45306", K::datum, false, getal("B3", 2, "45306")},
        {"\"2024-01-15\"", K::datum, false, getal("B3", 2, "45306")},
        {"\"15-01-2024\"", K::datum, true, getal("B3", 6, "45306")},
        {"\"2024-01-15 13:45\"", K::datum, false, getal("B3", 2, "45306")},
        {"\"1899-12-31\"", K::datum, false, tekst("B3", 3, "1899-12-31")},
        {"\"2024-13-01\"", K::datum, false, tekst("B3", 3, "2024-13-01")},
        {"\"2024-01-15\"", K::tekst, false, tekst("B3", 3, "2024-01-15")},
        {"\"12\"", K::getal, false, tekst("B3", 3, "12")},
        {"[1,\"a\"]", K::getal, false, tekst("B3", 3, "[1,&quot;a&quot;]")},
        {"{\"a\":1}", K::geen, true, tekst("B3", 7, "{&quot;a&quot;:1}")},
        {"\"a&b<c>d'e\\\"f\"", K::geen, false, tekst("B3", 3, "a&amp;b&lt;c&gt;d'e&quot;f")},
        {"\"r1\\r\\nr2\\tx\\u0001\"", K::geen, false, tekst("B3", 3, "r1\nr2\tx")},
        {"\"a\\uFFFEb\\uFFFFc\"", K::geen, false, tekst("B3", 3, "abc")},
    };
    // Row and column count from 0, so row 2 and column 1 give B3.
    for (const auto& g : gevallen)
        EXPECT_EQ(cel_xml(2, 1, Json::parse(g.waarde), g.soort, g.vet), g.xml) << g.waarde;
}

TEST(CelXml, LongTextKeepsItsFirst32767Characters) {
    std::string lang(40000, 'a');
    EXPECT_EQ(xml_celtekst(lang).size(), 32767u);
    // Characters, not bytes: a two-byte letter counts once; a dropped CR counts too.
    std::string breed;
    for (int i = 0; i < 40000; ++i) breed += "\u00e9";
    EXPECT_EQ(xml_celtekst(breed).size(), 2u * 32767);
    EXPECT_EQ(xml_celtekst("\r" + std::string(32767, 'b')).size(), 32766u);
    // The literal is split because "\xffb" would be read as one hexadecimal escape. The stray byte
    // becomes one replacement character and the text around it stays.
    EXPECT_EQ(xml_celtekst("a\xff" "b"), "a\uFFFDb");
}

TEST(Kolomletters, Cases) {
    // The letters have no zero, so after Z (25) comes AA (26), and after ZZ (701) comes AAA. 199
    // is GR, the 200th column, and 16383 is XFD, the last one Excel has.
    const std::pair<std::size_t, const char*> gevallen[] = {
        {0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {199, "GR"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (auto [i, s] : gevallen) EXPECT_EQ(kolomletters(i), s);
}

TEST(Werkblad, EmptySheetHasOnlyTheHeaderRow) {
    const std::string x = werkblad(R"({"bladen": [{}]})");
    EXPECT_NE(x.find("<dimension ref=\"A1:A1\"/>"), std::string::npos) << x;
    // Without columns the cols element is left out altogether, since the format wants at least one
    // col in it.
    EXPECT_EQ(x.find("<cols>"), std::string::npos);
    EXPECT_NE(x.find("<sheetData><row r=\"1\"></row></sheetData>"), std::string::npos) << x;
    EXPECT_TRUE(x.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "));
}

TEST(Werkblad, WidthsAndDimension) {
    const std::string lang(70, 'n');
    // The first raw string ends just after the JSON quote that opens the long text, and the next
    // one begins with the quote that closes it.
    const std::string json = R"({"bladen": [{"kolommen": [
        {"titel": "Naam"}, {"titel": "Nr"}, {"titel": "Nr"}, {"titel": "X", "breedte": 100},
        {"titel": "Omschrijving lang genoeg", "breedte": 0}, {"titel": "Y", "breedte": 12.25}],
      "rijen": [[")" + lang + R"(", 1, null], ["a", 2.5], ["b", 3, null, null, null, null, "extra", 9]]}]})";
    const std::string x = werkblad(json.c_str());
    // Four rows are the header and three data rows. H comes from the longest row, with eight
    // cells, and not from the six columns.
    EXPECT_NE(x.find("<dimension ref=\"A1:H4\"/>"), std::string::npos) << x;
    // A measured width is the longest text plus 2, at most 60: 70 letters would give 72. The 24
    // letters of the fifth title give 26, its width 0 counting as not given.
    EXPECT_NE(x.find("<col min=\"1\" max=\"1\" width=\"60.0\" customWidth=\"1\"/>"), std::string::npos);
    // The numbers 1, 2.5 and 3 under a title of two letters still give 14, so a number weighs more
    // than its digits.
    EXPECT_NE(x.find("<col min=\"2\" max=\"2\" width=\"14.0\" customWidth=\"1\"/>"), std::string::npos);
    // A null cell counts 0, so the title decides (and the minimum 8).
    EXPECT_NE(x.find("<col min=\"3\" max=\"3\" width=\"8.0\" customWidth=\"1\"/>"), std::string::npos);
    // A width given in the JSON is taken as it is, past the 60 that holds for measured ones.
    EXPECT_NE(x.find("<col min=\"4\" max=\"4\" width=\"100.0\" customWidth=\"1\"/>"), std::string::npos);
    EXPECT_NE(x.find("<col min=\"5\" max=\"5\" width=\"26.0\" customWidth=\"1\"/>"), std::string::npos);
    // Widths are written with one decimal; 12.25 lies exactly halfway and goes to the even digit,
    // 12.2.
    EXPECT_NE(x.find("<col min=\"6\" max=\"6\" width=\"12.2\" customWidth=\"1\"/>"), std::string::npos);
    EXPECT_EQ(x.find("<col min=\"7\""), std::string::npos);
    // Extra cells go into columns without kind: the number in H is style 0.
    EXPECT_NE(x.find("<c r=\"G4\" t=\"inlineStr\" s=\"3\">"), std::string::npos);
    EXPECT_NE(x.find("<c r=\"H4\" s=\"0\"><v>9</v></c>"), std::string::npos);
    EXPECT_NE(x.find("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\" s=\"7\">"), std::string::npos);
}

TEST(Werkblad, NoCellsGiveTheTitleWidthAndEmptyRowsAreWritten) {
    const std::string x = werkblad(R"({"bladen": [{"kolommen": [{"titel": "Nr"}], "rijen": [[], {"vet": true}]}]})");
    EXPECT_NE(x.find("width=\"8.0\""), std::string::npos);
    // Rows without cells keep their row element, so the rows below them would keep their numbers.
    // Bold without cells adds nothing.
    EXPECT_NE(x.find("<row r=\"2\"></row><row r=\"3\"></row>"), std::string::npos) << x;
}

TEST(XlsxSchrijven, SheetsBeyondExcelsLimitsAreRefusedByName) {
    std::vector<WerkmapBlad> b(2);
    b[0].naam = "Klein";
    b[1].naam = "Groot";
    b[1].rijen.resize(1'048'575);  // with the header exactly the limit
    EXPECT_TRUE(xlsx_schrijven(b).has_value());
    // One row more than the limit, as the header counts: 1,048,576 data rows make 1,048,577.
    b[1].rijen.resize(1'048'576);
    for (Taal t : {NL, EN, DE}) {
        auto r = met_taal(t, [&] { return xlsx_schrijven(b); });
        ASSERT_FALSE(r.has_value());
        EXPECT_NE(r.error().find("'Groot'"), std::string::npos) << r.error();
        EXPECT_NE(r.error().find(t == EN ? "1,048,576" : "1.048.576"), std::string::npos) << r.error();
    }
    // The rows go first, so that the column limit is the one passed. The sheet has no columns of
    // its own: the 16,385 come from the cells of its one row.
    b[1].rijen.clear();
    b[1].rijen.push_back({Json::array_t(16'385, Json(1)), false});
    auto r = met_taal(EN, [&] { return xlsx_schrijven(b); });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "The sheet 'Groot' has 16385 columns; Excel opens a sheet of at most 16,384 columns.");
    // One cell less is exactly 16,384, which is still written.
    b[1].rijen[0].cellen.pop_back();
    EXPECT_TRUE(xlsx_schrijven(b).has_value());
}

TEST(XlsxSchrijven, PackageLayoutAndFixedParts) {
    auto bytes = xlsx_schrijven(model(R"({"bladen": [{"naam": "A&B"}, {"naam": "Twee"}]})"));
    ASSERT_TRUE(bytes.has_value());
    TijdelijkeMap m;
    schrijf(m / "w.xlsx", *bytes);
    // The list shows the names in the order of the zip's directory, so this fixes the order of the
    // parts as well as their names.
    const std::string lijst = uitvoeren("unzip -Z1 " + q(m / "w.xlsx"));
    EXPECT_EQ(lijst,
              "[Content_Types].xml\n_rels/.rels\nxl/workbook.xml\nxl/_rels/workbook.xml.rels\nxl/styles.xml\n"
              "xl/worksheets/sheet1.xml\nxl/worksheets/sheet2.xml\n");
    const std::string wb = deel(*bytes, "xl/workbook.xml");
    EXPECT_NE(wb.find("<sheet name=\"A&amp;B\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Twee\" sheetId=\"2\" "
                      "r:id=\"rId2\"/></sheets></workbook>"),
              std::string::npos)
        << wb;
    // The sheets take rId1 up to their number and the styles come next, so two sheets put the
    // styles at rId3.
    const std::string rels = deel(*bytes, "xl/_rels/workbook.xml.rels");
    EXPECT_NE(rels.find("Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                        "styles\" Target=\"styles.xml\""),
              std::string::npos);
    const std::string st = deel(*bytes, "xl/styles.xml");
    EXPECT_NE(st.find("formatCode=\"&quot;€ &quot;#,##0.00\""), std::string::npos);
    // The closing tag right behind it pins this as the last style, the bold text one. Number
    // format 49 is Excel's built-in text format.
    EXPECT_NE(st.find("\n<xf numFmtId=\"49\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                      "applyNumberFormat=\"1\" applyFont=\"1\"/>\n</cellXfs>"),
              std::string::npos);
    // Same input, same bytes.
    EXPECT_EQ(*bytes, *xlsx_schrijven(model(R"({"bladen": [{"naam": "A&B"}, {"naam": "Twee"}]})")));
}
