// The workbook reader: recognising files, the zip package, rows, cells, values, dates, caps.
#include "uitwissel/xlsxlees.h"

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "grenswerkmappen.h"
#include "hulp.h"
#include "kern/taal.h"
#include "uitwissel/tekens.h"
#include "uitwissel/xlsx.h"
#include "uitwissel/zip.h"

using namespace vz;
using namespace vzt;

namespace {

// The r prefix has to be declared here, since the sheet element in WERKBOEK uses r:id. The
// constants are built in the order they stand, so NS must stay above those that use it.
const std::string NS = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
const std::string WERKBOEK = "<workbook " + NS + R"(><sheets><sheet name="Blad" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// The target counts from the folder of the workbook part, so it leads to xl/worksheets/sheet1.xml.
// The Id matches the r:id in WERKBOEK.
const std::string RELS =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="x" Target="worksheets/sheet1.xml"/></Relationships>)";

using Delen = std::vector<std::pair<std::string, std::string>>;

// Packs the parts in the given order. Most packages here have no [Content_Types].xml: the reader
// finds the sheets through the workbook part and its relationships.
std::string pakket(const Delen& delen) {
    std::vector<ZipItem> items;
    for (const auto& [n, d] : delen) items.push_back({n, d});
    return *zip_schrijven(items);
}

std::string werkblad(const std::string& sheetdata) {
    return "<worksheet " + NS + "><sheetData>" + sheetdata + "</sheetData></worksheet>";
}

// A one-sheet workbook with these rows, and optional shared strings and styles.
std::string boek(const std::string& sheetdata, const std::string& gedeeld = "", const std::string& stijlen = "") {
    // The workbook, its relationships and the sheet are there each time. Shared strings and styles
    // are added when given, so the plain calls also show that the reader does without them.
    Delen d = {{"xl/workbook.xml", WERKBOEK}, {"xl/_rels/workbook.xml.rels", RELS},
               {"xl/worksheets/sheet1.xml", werkblad(sheetdata)}};
    if (!gedeeld.empty()) d.push_back({"xl/sharedStrings.xml", "<sst " + NS + ">" + gedeeld + "</sst>"});
    if (!stijlen.empty()) d.push_back({"xl/styles.xml", "<styleSheet " + NS + ">" + stijlen + "</styleSheet>"});
    return pakket(d);
}

// Which limits cut the first sheet: "", "rijen", "kolommen" or "rijen kolommen".
std::string afkapping(const XlsxBlad& b) {
    // Rows come before columns in the text, as the tests compare it literally. Each call also
    // checks that afgekapt() agrees with the two separate flags.
    std::string s = b.rijen_afgekapt ? "rijen" : "";
    if (b.kolommen_afgekapt) s += s.empty() ? "kolommen" : " kolommen";
    EXPECT_EQ(b.afgekapt(), !s.empty());
    return s;
}

// Gives the rows of the first sheet as JSON, so that a test can compare them with a literal. A
// refused file or one without sheets gives null and leaves the string behind afgekapt untouched.
Json rijen(const std::string& bestand, std::string* afgekapt = nullptr) {
    auto r = xlsx_lezen(bestand);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    if (!r || r->empty()) return nullptr;
    if (afgekapt) *afgekapt = afkapping((*r)[0]);
    return Json((*r)[0].rijen);
}

// Gives the message of a refusal in language t. A file that is read gives "(gelezen)", so a
// refusal that fails to come shows as an ordinary mismatch of texts.
std::string melding(const std::string& bestand, Taal t = NL) {
    auto r = met_taal(t, [&] { return xlsx_lezen(bestand); });
    return r ? std::string("(gelezen)") : r.error();
}

const std::string GEEN = "Dit is geen Excel-bestand (.xlsx). Sla het in Excel op als 'Excel-werkmap (*.xlsx)' en probeer "
                         "het opnieuw.";
const std::string OUD = "Dit is een oud Excel-bestand (.xls). Open het in Excel en sla het op als 'Excel-werkmap (*.xlsx)'.";

}  // namespace

TEST(XlsxLezen, RecognisingTheFile) {
    // Three answers are told apart. Four bytes of the old format's signature are enough for the
    // .xls text. A zip signature without an end record, or a sound zip without a workbook part, is
    // no Excel file. A workbook whose sheet part is absent is recognised, and gets the message
    // about having no sheets with cells.
    const std::pair<std::string, std::string> gevallen[] = {
        {"", GEEN},
        {"PK\3", GEEN},
        {"Naam;Plaats\nPiet;Gouda\n", GEEN},
        {"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n", GEEN},
        {"\xD0\xCF\x11\xE0", OUD},
        {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + std::string(600, '\0'), OUD},
        {"PK\3\4 but only this", GEEN},
        {pakket({{"word/document.xml", "<w/>"}, {"[Content_Types].xml", "<Types/>"}}), GEEN},
        {pakket({{"xl/workbook.xml", WERKBOEK}, {"xl/_rels/workbook.xml.rels", RELS}}),
         "Deze werkmap heeft geen bladen met cellen."},
    };
    // The label is cut to 20 bytes, since some cases are whole zip packages.
    for (const auto& [bestand, verwacht] : gevallen) EXPECT_EQ(melding(bestand), verwacht) << bestand.substr(0, 20);
    EXPECT_EQ(melding("", EN), "This is not an Excel file (.xlsx). Save it in Excel as 'Excel Workbook (*.xlsx)' and try again.");
    EXPECT_EQ(melding("\xD0\xCF\x11\xE0", DE),
              "Dies ist eine alte Excel-Datei (.xls). Öffnen Sie sie in Excel und speichern Sie sie als "
              "'Excel-Arbeitsmappe (*.xlsx)'.");
}

TEST(XlsxLezen, OddZipsFromInfoZipAndPython) {
    TijdelijkeMap m;
    fs::create_directories(m / "src/xl/_rels");
    fs::create_directories(m / "src/xl/worksheets");
    schrijf(m / "src/xl/workbook.xml", WERKBOEK);
    schrijf(m / "src/xl/_rels/workbook.xml.rels", RELS);
    schrijf(m / "src/xl/worksheets/sheet1.xml", werkblad(R"(<row r="1"><c r="A1"><v>7</v></c></row>)"));
    // Deflated entries with data descriptors: Info-ZIP writes those when its output is a pipe.
    int rc = -1;
    // The zip is made from inside src, so the entry names start with xl/, and -D leaves out
    // entries for the folders themselves.
    uitvoeren("cd " + q(m / "src") + " && zip -q -r -D - xl | cat > ../beschrijver.zip 2>&1", &rc);
    ASSERT_EQ(rc, 0);
    const std::string beschrijver = lees(m / "beschrijver.zip");
    // Bytes 6 and 7 of a local header are its flags. This makes sure that the file really has a
    // data descriptor: then the sizes stand behind the data, and the reader has to take them from
    // the central directory.
    ASSERT_NE(static_cast<unsigned char>(beschrijver[6]) & 8, 0);  // flag bit 3: data descriptor
    EXPECT_EQ(rijen(beschrijver), Json::parse("[[7]]"));

    // Writes four zips from the three parts on disk. maak takes an optional method per entry, and
    // 12 is bzip2. In namen.zip the sheet is there twice once slashes are evened out: first as
    // <x/>, later with the real rows.
    const std::string py = R"PY(
import sys, zipfile
wb, rels, blad = [open(f).read() for f in sys.argv[2:5]]
def maak(naam, delen):
    with zipfile.ZipFile(naam, 'w', zipfile.ZIP_DEFLATED) as z:
        for n, d, *methode in delen:
            i = zipfile.ZipInfo(n)
            i.compress_type = methode[0] if methode else zipfile.ZIP_DEFLATED
            z.writestr(i, d)
import warnings; warnings.simplefilter('ignore')
d = sys.argv[1]
with zipfile.ZipFile(d + '/opgeslagen.zip', 'w', zipfile.ZIP_STORED) as z:
    z.writestr('xl/workbook.xml', wb); z.writestr('xl/_rels/workbook.xml.rels', rels)
    z.writestr('xl/worksheets/sheet1.xml', blad); z.comment = b'c' * 65535
maak(d + '/namen.zip', [('\\xl\\workbook.xml', wb), ('/xl/_rels/workbook.xml.rels', rels),
                        ('xl/worksheets/sheet1.xml', '<x/>'), ('//xl\\worksheets/sheet1.xml', blad)])
maak(d + '/bzip2-xml.zip', [('xl/workbook.xml', wb), ('xl/_rels/workbook.xml.rels', rels),
                            ('xl/worksheets/sheet1.xml', blad), ('xl/theme/theme1.xml', '<t/>', 12)])
maak(d + '/bzip2-png.zip', [('xl/workbook.xml', wb), ('xl/_rels/workbook.xml.rels', rels),
                            ('xl/worksheets/sheet1.xml', blad), ('xl/media/image1.png', 'png', 12)])
print('ok')
)PY";
    // The script prints ok as its last step, so this line also says that all four zips were
    // written; an exception on the way would leave it out.
    ASSERT_EQ(python(py, q(m.pad) + " " + q(m / "src/xl/workbook.xml") + " " + q(m / "src/xl/_rels/workbook.xml.rels") +
                             " " + q(m / "src/xl/worksheets/sheet1.xml")),
              "ok\n");
    // Stored entries, and the longest comment: the end record 65,557 bytes before the end.
    const std::string opgeslagen = lees(m / "opgeslagen.zip");
    // 22 is the fixed length of the end record and 65535 the longest comment that its two-byte
    // length can state, so no end record can lie further from the end.
    ASSERT_EQ(opgeslagen.substr(opgeslagen.size() - 65535 - 22, 4), "PK\5\6");
    EXPECT_EQ(rijen(opgeslagen), Json::parse("[[7]]"));
    // Backslashes and leading slashes are plain names; of two equal names the later counts.
    EXPECT_EQ(rijen(lees(m / "namen.zip")), Json::parse("[[7]]"));
    // A part no sheet refers to is never unpacked, whatever its method.
    EXPECT_EQ(rijen(lees(m / "bzip2-xml.zip")), Json::parse("[[7]]"));
    EXPECT_EQ(rijen(lees(m / "bzip2-png.zip")), Json::parse("[[7]]"));
}

TEST(XlsxLezen, DamagedZipsAreNoExcelFiles) {
    const std::string goed = boek(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    ASSERT_EQ(rijen(goed), Json::parse("[[1]]"));
    // The writer adds no comment to the zip, so the end record is the last 22 bytes.
    const std::size_t eocd = goed.size() - 22;
    // Overwrites bytes in a copy of the good package without changing its length, so all other
    // offsets in it stay right and each case has one fault.
    auto gewijzigd = [&](std::size_t pos, std::string_view bytes) {
        std::string s = goed;
        s.replace(pos, bytes.size(), bytes);
        return s;
    };
    // The end record holds the offset of the central directory at 16, lowest byte first. Two of
    // its four bytes are read, which is enough as long as this package stays under 64 KiB.
    const std::size_t cd = static_cast<unsigned char>(goed[eocd + 16]) | (static_cast<unsigned char>(goed[eocd + 17]) << 8);
    // In the end record, 10 is the number of entries and 16 the directory's offset. In a central
    // record, 10 is the method, 20 the compressed size, 24 the uncompressed size and 42 the offset
    // of the local header.
    const std::string gevallen[] = {
        gewijzigd(eocd + 16, "\xff\xff\xff\xff"),   // central directory past the end
        gewijzigd(eocd + 10, "\x09\x00"),           // more entries than there are
        gewijzigd(cd + 42, "\xff\xff\xff\x7f"),     // local header past the end
        gewijzigd(cd + 20, "\xff\xff\xff\xff"),     // compressed size past the end
        gewijzigd(cd + 10, "\x63\x00"),             // unknown method on an .xml entry
        gewijzigd(40, "\xff\xff\xff\xff\xff\xff"),  // a deflate stream that does not decode
        goed.substr(0, goed.size() - 1),            // end record cut
    };
    for (const auto& s : gevallen) EXPECT_EQ(melding(s), GEEN);
    // A lying uncompressed size reserves nothing huge and still reads.
    EXPECT_EQ(rijen(gewijzigd(cd + 24, "\xff\xff\xff\xff")), Json::parse("[[1]]"));
}

namespace {
// A zip whose entries are the given parts plus `verwijzingen` central records that all point
// at one local entry holding `data` (already deflated) - the overlapping-entries bomb.
std::string met_bom(const Delen& delen, const std::string& data, std::size_t ongecomprimeerd, int verwijzingen) {
    using namespace zipdetail;
    // uit gathers the local headers with their data and cd the central records. They are joined at
    // the end, because the directory stands behind all entries.
    std::string uit, cd;
    std::size_t aantal = 0;
    // Notes where the local header starts before adding it, since the central record has to name
    // that place. The offset is returned so that more records can point at the same entry.
    auto toevoegen = [&](const std::string& naam, const std::string& comp, std::size_t n) {
        const std::size_t kop = uit.size();
        uit += lokale_kop(naam, 0, comp.size(), n) + comp;
        cd += centrale_kop(naam, 0, comp.size(), n, kop);
        ++aantal;
        return kop;
    };
    for (const auto& [n, d] : delen) {
        std::string comp;
        z_stream z{};
        // Window bits of -15 give a bare deflate stream without zlib's header and checksum, which
        // is what a zip entry holds.
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // Room for the worst case lets a single call with Z_FINISH complete the stream. Afterwards
        // the buffer is cut to the bytes written, as its size goes into both headers.
        comp.resize(deflateBound(&z, d.size()));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(d.data()));
        z.avail_in = static_cast<uInt>(d.size());
        z.next_out = reinterpret_cast<Bytef*>(comp.data());
        z.avail_out = static_cast<uInt>(comp.size());
        deflate(&z, Z_FINISH);
        comp.resize(z.total_out);
        deflateEnd(&z);
        toevoegen(n, comp, d.size());
    }
    // The first name gets a real entry; the loop below adds central records alone. With five
    // references the names run from vulling0 to vulling4 while the data is stored once.
    const std::size_t kop = toevoegen("xl/vulling0.xml", data, ongecomprimeerd);
    for (int i = 1; i < verwijzingen; ++i) {
        cd += centrale_kop("xl/vulling" + std::to_string(i) + ".xml", 0, data.size(), ongecomprimeerd, kop);
        ++aantal;
    }
    // The size before the directory is added is the offset at which it starts, and the end record
    // needs that.
    const std::size_t begin = uit.size();
    uit += cd + eind(aantal, cd.size(), begin);
    return uit;
}
}  // namespace

TEST(XlsxLezen, InflatingStopsAtTheCaps) {
    const Delen delen = {{"xl/workbook.xml", WERKBOEK}, {"xl/_rels/workbook.xml.rels", RELS},
                         {"xl/worksheets/sheet1.xml", werkblad(R"(<row><c><v>1</v></c></row>)")}};
    // A small filling with three references reads well, so the refusals further on come from the
    // sizes and not from the way these zips are built.
    EXPECT_EQ(rijen(met_bom(delen, blanco_deflate(1000), 1000, 3)), Json::parse("[[1]]"));
    // One part of 300 MiB blanks: a zip of a few hundred KiB. No sheet refers to it, so it is
    // never unpacked; as a sheet it is refused by the part cap.
    const std::string bom = met_bom(delen, blanco_deflate(300u << 20), 300u << 20, 1);
    EXPECT_LT(bom.size(), 2u << 20);
    EXPECT_EQ(rijen(bom), Json::parse("[[1]]"));
    std::string bladen, relaties;
    // Sheet B1 points to vulling0 and B5 to vulling4, which is how the messages below come to name
    // a part and a sheet one apart.
    for (int i = 0; i < 5; ++i) {
        bladen += fmt::format(R"(<sheet name="B{0}" sheetId="{0}" r:id="rId{0}"/>)", i + 1);
        relaties += fmt::format(R"(<Relationship Id="rId{}" Type="x" Target="vulling{}.xml"/>)", i + 1, i);
    }
    const Delen naar_bom = {
        {"xl/workbook.xml", "<workbook " + NS + "><sheets>" + bladen + "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" + relaties +
             "</Relationships>"}};
    // A cap reached is said as a workbook too large, with the limit it passed and the part it
    // passed it in, in the session's language; never as no Excel file.
    const std::string blad_te_groot = met_bom(naar_bom, blanco_deflate(300u << 20), 300u << 20, 1);
    EXPECT_EQ(melding(blad_te_groot),
              "Deze werkmap is te groot om te lezen: uitgepakt is het deel 'xl/vulling0.xml' (blad 'B1') groter dan "
              "256 MiB, de grens voor één deel. Verdeel de gegevens over kleinere werkmappen en probeer het opnieuw.");
    EXPECT_EQ(melding(blad_te_groot, EN),
              "This workbook is too large to read: unpacked, the part 'xl/vulling0.xml' (sheet 'B1') is larger than "
              "256 MiB, the limit for one part. Split the data over smaller workbooks and try again.");
    EXPECT_EQ(melding(blad_te_groot, DE),
              "Diese Arbeitsmappe ist zu groß zum Lesen: Entpackt ist der Teil 'xl/vulling0.xml' (Blatt 'B1') größer "
              "als 256 MiB, die Grenze für einen Teil. Verteilen Sie die Daten auf kleinere Arbeitsmappen und "
              "versuchen Sie es erneut.");
    // Five names for one sheet of 250 MiB, each a sheet, pass the part cap but not the package cap.
    const std::string kop = "<worksheet " + NS + "><sheetData><row><c><v>1</v></c></row>", staart = "</sheetData></worksheet>";
    // The blanks make up the difference with the tags around them, so the unpacked part is exactly
    // 250 MiB, under the 256 for one part.
    const std::size_t blad = (250u << 20) - kop.size() - staart.size();
    // The one part is unpacked again for each sheet: four make 1000 MiB and still fit within 1024,
    // the fifth would make 1250. That is why the message names vulling4 and B5.
    const std::string pakket_te_groot = met_bom(naar_bom, blanco_deflate(blad, kop, staart), 250u << 20, 5);
    EXPECT_EQ(melding(pakket_te_groot),
              "Deze werkmap is te groot om te lezen: uitgepakt is ze groter dan 1024 MiB, de grens voor een hele "
              "werkmap; die werd bereikt bij het deel 'xl/vulling4.xml' (blad 'B5'). Verdeel de gegevens over "
              "kleinere werkmappen en probeer het opnieuw.");
    EXPECT_TRUE(melding(pakket_te_groot, DE).starts_with("Diese Arbeitsmappe ist zu groß")) << melding(pakket_te_groot, DE);
    // A part of 25 million empty elements: a little XML that would be a huge tree, refused by
    // its number of elements, not as no Excel file.
    std::string leeg_veel = werkblad("");
    // The elements go in just before the closing worksheet tag, so outside sheetData; they count
    // all the same. At four bytes each they come to 100 million bytes, well below 256 MiB, so the
    // limit on elements is the one that refuses.
    leeg_veel.insert(leeg_veel.size() - std::string("</worksheet>").size(), [] {
        std::string s;
        s.reserve(100u << 20);
        for (int i = 0; i < 25'000'000; ++i) s += "<a/>";
        return s;
    }());
    Delen d = delen;
    // The third part in delen is the sheet; the order of that list matters here.
    d[2].second = leeg_veel;
    EXPECT_EQ(melding(pakket(d), EN),
              "This workbook is too large to read: the part 'xl/worksheets/sheet1.xml' (sheet 'Blad') has more than "
              "24,000,000 XML elements, the limit for one part. Split the data over smaller workbooks and try again.");
    // Two thousand names for 64 KiB of data that each claim 4 GiB: nothing is reserved on
    // the claim's word, and the package reads.
    std::string ruis(64 << 10, '\0');
    std::uint32_t x = 12345;
    for (char& c : ruis) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    std::string comp;
    {
        z_stream z{};
        deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        comp.resize(deflateBound(&z, ruis.size()));
        z.next_in = reinterpret_cast<Bytef*>(ruis.data());
        z.avail_in = static_cast<uInt>(ruis.size());
        z.next_out = reinterpret_cast<Bytef*>(comp.data());
        z.avail_out = static_cast<uInt>(comp.size());
        deflate(&z, Z_FINISH);
        comp.resize(z.total_out);
        deflateEnd(&z);
    }
    // Together the names claim about 8 TiB. No sheet refers to them, so the workbook reads as
    // usual.
    EXPECT_EQ(melding(met_bom(delen, comp, 0xFFFFFFFFu, 2000)), "(gelezen)");
}

TEST(XlsxLezen, XmlFaultsAndDocumentTypes) {
    // Puts the XML in as the sheet part without wrapping it, so a case can bring its own
    // declaration, document type or byte-order mark.
    auto met_blad = [&](const std::string& xml) {
        return pakket({{"xl/workbook.xml", WERKBOEK}, {"xl/_rels/workbook.xml.rels", RELS},
                       {"xl/worksheets/sheet1.xml", xml}});
    };
    // The parser's own (English) texts never reach the user: the no-Excel text in the
    // session's language does.
    for (auto [t, begin] : {std::pair{NL, "Dit is geen Excel-bestand"}, {EN, "This is not an Excel file"},
                            {DE, "Dies ist keine Excel-Datei"}}) {
        // First the sheet is broken off, then the workbook part itself; both end in the same text.
        EXPECT_TRUE(melding(met_blad("<worksheet><sheetData>"), t).starts_with(begin)) << melding(met_blad("<worksheet><sheetData>"), t);
        EXPECT_TRUE(melding(pakket({{"xl/workbook.xml", "<workbook><sheets"}}), t).starts_with(begin));
    }
    // Fully expanded, b is only 100 letters, so it is the declaring of entities that is refused
    // and not their size.
    const std::string lach = R"(<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa">)"
                             R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>)";
    const std::string m = melding(met_blad(lach + werkblad(R"(<row><c t="str"><v>&b;</v></c></row>)")));
    EXPECT_EQ(m, GEEN) << m;
    // Here no cell uses the entities, and the declaration alone is still enough for a refusal.
    EXPECT_TRUE(melding(met_blad(lach + werkblad("")), EN).starts_with("This is not an Excel file"));
    // A bare document type declares nothing and is read past.
    EXPECT_EQ(rijen(met_blad("<!DOCTYPE worksheet>" + werkblad(R"(<row><c><v>1</v></c></row>)"))), Json::parse("[[1]]"));
    // Byte-order marks at the start; a part that is no UTF-8 is no Excel file.
    EXPECT_EQ(rijen(met_blad("\xEF\xBB\xBF\xEF\xBB\xBF" + werkblad(R"(<row><c><v>2</v></c></row>)"))),
              Json::parse("[[2]]"));
    EXPECT_EQ(melding(met_blad(werkblad("<row><c t=\"str\"><v>\xff</v></c></row>"))), GEEN);
}

TEST(XlsxLezen, RowsAndColumns) {
    struct Geval {
        std::string sheetdata, verwacht;
        std::string afgekapt = "";
    };
    std::string rij50001 = R"(<row r="50000"><c r="A50000"><v>1</v></c></row><row r="50001"><c><v>2</v></c></row>)";
    // Rows go by their number, and gaps become empty rows. A row or cell without a usable number
    // follows the one before it: after D1 comes E. Row 0 counts as such, so it lands in row 1, and
    // the next row adds B1 to it. In a reference the letters count, so b9 is column B. Empty cells
    // and rows at the end are dropped. 4294967297 is 2^32 + 1, which must not wrap round to row 1,
    // and the long run of Z's is likewise past the limit.
    const Geval gevallen[] = {
        {R"(<row r="3"><c><v>3</v></c></row><row r="1"><c><v>1</v></c></row>)", "[[1],[],[3]]"},
        {R"(<row r="0"><c><v>0</v></c></row><row r="1"><c r="B1"><v>1</v></c></row>)", "[[0,1]]"},
        {R"(<row><c r="B1"><v>1</v></c><c r="D1"><v>2</v></c><c><v>3</v></c></row>)", "[[null,1,null,2,3]]"},
        {R"(<row><c r="b9"><v>1</v></c><c r="$C1"><v>2</v></c></row>)", "[[null,1,2]]"},
        {R"(<row><c r="GR1"><v>1</v></c><c r="GS1"><v>2</v></c><c r="A1"><v>3</v></c></row>)", "", "kolommen"},
        {R"(<row><c><v>1</v></c></row><row/><row><c><v>2</v></c></row><row><c t="e"><v>#DIV/0!</v></c><c t="s"><v>99</v></c><c/></row><row/>)",
         "[[1],[],[2]]"},
        {R"(<row r="4"><c r="A4" t="str"><v></v></c></row>)", "[]"},
        {R"(<row><c r="A1"><v>1</v></c><c r="A1"><v>2</v></c></row><row r="1"><c r="B1"><v>3</v></c></row>)", "[[2,3]]"},
        {R"(<row r="4294967297"><c><v>1</v></c></row>)", "[]", "rijen"},
        {R"(<row r="x"><c r="ZZZZZZZZZZZZZZZZ1"><v>1</v></c><c><v>2</v></c></row>)", "[]", "kolommen"},
        {R"(<row><c r="GS1"><v>1</v></c></row><row r="50001"><c><v>2</v></c></row>)", "[]", "rijen kolommen"},
    };
    for (const auto& g : gevallen) {
        std::string afgekapt;
        Json r = rijen(boek(g.sheetdata), &afgekapt);
        // An empty expectation checks just the limits; the rows of that case are looked at
        // separately below.
        if (!g.verwacht.empty()) {
            EXPECT_EQ(r, Json::parse(g.verwacht)) << g.sheetdata;
        }
        EXPECT_EQ(afgekapt, g.afgekapt) << g.sheetdata;
    }
    // GR stays, GS goes, the cell after it in the row still counts.
    Json gr = rijen(boek(R"(<row><c r="GR1"><v>1</v></c><c r="GS1"><v>2</v></c><c r="A1"><v>3</v></c></row>)"));
    EXPECT_EQ(gr[0].size(), 200u);
    EXPECT_EQ(gr[0][0], 3);
    EXPECT_EQ(gr[0][199], 1);
    // Row 50,001 ends the sheet; rows up to 50,000 stay.
    std::string afgekapt;
    // The one kept row stands at 50,000, so the 49,999 before it are filled in as empty rows.
    Json veel = rijen(boek(rij50001), &afgekapt);
    EXPECT_EQ(afgekapt, "rijen");
    EXPECT_EQ(veel.size(), 50000u);
    EXPECT_EQ(veel[49999], Json::parse("[1]"));
}

TEST(XlsxLezen, CellValues) {
    // Counted from 0: plain text, two runs that join to AB with the phonetic text left out, a
    // single blank, an empty item, CDATA, and character references. Index 6 lies past the end and
    // gives null.
    const std::string gedeeld = R"(<si><t>een</t></si><si><r><t>A</t></r><r><rPr><b/></rPr><t>B</t></r>)"
                                R"(<rPh sb="0" eb="1"><t>fon</t></rPh></si><si><t xml:space="preserve"> </t></si><si/>)"
                                R"(<si><t><![CDATA[<cd>]]></t></si><si><t>x &amp; &#233;</t></si>)";
    // The type says how the value is read, and an unknown type counts as a number. A boolean is
    // true for 1 alone, so TRUE gives false. A whole number becomes an integer however it is
    // written, but 1e16 stays a floating-point number. Text after the digits makes the cell text,
    // while NaN, inf and an overflow such as 1e999 give null.
    const std::pair<std::string, std::string> gevallen[] = {
        {R"(<c t="s"><v> 1 </v></c>)", R"("AB")"},
        {R"(<c t="s"><v>+0</v></c>)", R"("een")"},
        {R"(<c t="s"><v>2</v></c>)", R"(" ")"},
        {R"(<c t="s"><v>3</v></c>)", "null"},
        {R"(<c t="s"><v>4</v></c>)", R"("<cd>")"},
        {R"(<c t="s"><v>5</v></c>)", R"("x & é")"},
        {R"(<c t="s"><v>6</v></c>)", "null"},
        {R"(<c t="s"><v>-1</v></c>)", "null"},
        {R"(<c t="str"><v> a </v></c>)", R"(" a ")"},
        {R"(<c t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r></is></c>)", R"("inline")"},
        {R"(<c t="inlineStr"><v>x</v></c>)", "null"},
        {R"(<c t="b"><v>TRUE</v></c>)", "false"},
        {R"(<c t="b"><v> 1 </v></c>)", "true"},
        {R"(<c t="b"/>)", "false"},
        {R"(<c t="d"><v>2024-05-17T10:30:00</v></c>)", R"("2024-05-17")"},
        {R"(<c t="e"><v>#N/A</v></c>)", "null"},
        {R"(<c><v>3</v></c>)", "3"},
        {R"(<c><v>3.0</v></c>)", "3"},
        {R"(<c><v>3e0</v></c>)", "3"},
        {R"(<c><v>-0</v></c>)", "0"},
        {R"(<c><v>+4</v></c>)", "4"},
        {R"(<c><v>0.1</v></c>)", "0.1"},
        {R"(<c><v>1e16</v></c>)", "1e16"},
        {R"(<c><v>8999999999999999</v></c>)", "8999999999999999"},
        {R"(<c><v> 12 </v></c>)", "12"},
        {R"(<c><v>12abc</v></c>)", R"("12abc")"},
        {R"(<c><v>NaN</v></c>)", "null"},
        {R"(<c><v>inf</v></c>)", "null"},
        {R"(<c><v>1e999</v></c>)", "null"},
        {R"(<c t="n"><v></v></c>)", "null"},
        {R"(<c t="onbekend"><v>5</v></c>)", "5"},
        {R"(<c><f>1+1</f><v>2</v></c>)", "2"},
    };
    for (const auto& [cel, verwacht] : gevallen) {
        Json r = rijen(boek("<row>" + cel + "</row>", gedeeld));
        // A row with just a null cell is dropped, so no rows at all means null here.
        Json v = r.empty() ? Json() : r[0][0];
        EXPECT_EQ(v, Json::parse(verwacht)) << cel;
        // JSON compares numbers by value, so 1e16 as an integer would pass the comparison above.
        // The kind of number is therefore checked apart, here and for 3.
        if (verwacht == "1e16") {
            EXPECT_TRUE(v.is_number_float());
        }
        if (verwacht == "3") {
            EXPECT_TRUE(v.is_number_integer());
        }
    }
}

TEST(XlsxLezen, DatesUnderADateStyle) {
    // Style 0 plain, 1 built-in 14, 2 custom 14 (built-in wins), 3 [Red]0.00, 4 yyyy-mm-dd,
    // 5 [h]:mm:ss, 6 a quoted unit, 7 an escaped letter.
    const std::string stijlen =
        R"(<numFmts><numFmt numFmtId="14" formatCode="0.00"/><numFmt numFmtId="164" formatCode="[Red]0.00"/>)"
        R"(<numFmt numFmtId="165" formatCode="yyyy-mm-dd"/><numFmt numFmtId="166" formatCode="[h]:mm:ss"/>)"
        R"(<numFmt numFmtId="167" formatCode="0.0&quot; dagen&quot;"/><numFmt numFmtId="168" formatCode="0\d"/></numFmts>)"
        R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="+14"/><xf numFmtId="164"/>)"
        R"(<xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="167"/><xf numFmtId="168"/></cellXfs>)";
    // 45000 is 15 March 2023, and half a day more is 12:00. At 45000.99999 the time rounds to a
    // full 24 hours, which is left out without moving to the 16th. Below 1 and above 2958465, the
    // last day of 9999, the number stays a number. 60, the phantom day, reads as 1 March 1900,
    // just as 61 does. Styles 8 and 99 do not exist in the list, so they make no date.
    const std::tuple<std::string, int, std::string> gevallen[] = {
        {"45000", 1, R"("2023-03-15")"},
        {"45000.5", 1, R"("2023-03-15 12:00")"},
        {"45000.99999", 1, R"("2023-03-15")"},
        {"0.5", 1, "0.5"},
        {"1", 1, R"("1900-01-01")"},
        {"59", 1, R"("1900-02-28")"},
        {"60", 1, R"("1900-03-01")"},
        {"61", 1, R"("1900-03-01")"},
        {"2958465", 1, R"("9999-12-31")"},
        {"2958466", 1, "2958466"},
        {"45000", 2, R"("2023-03-15")"},
        {"45000", 3, "45000"},
        {"45000", 4, R"("2023-03-15")"},
        {"45000.25", 5, R"("2023-03-15 06:00")"},
        {"45000", 6, "45000"},
        {"45000", 7, "45000"},
        {"45000", 0, "45000"},
        {"45000", 8, "45000"},
        {"45000", 99, "45000"},
    };
    for (const auto& [v, s, verwacht] : gevallen) {
        Json r = rijen(boek(R"(<row><c s=")" + std::to_string(s) + R"("><v>)" + v + "</v></c></row>", "", stijlen));
        EXPECT_EQ(r[0][0], Json::parse(verwacht)) << v << " s=" << s;
    }
    // Without "s" style 0 counts, which is a date when the first xf names one.
    EXPECT_EQ(rijen(boek("<row><c><v>45000</v></c></row>", "", R"(<cellXfs><xf numFmtId="22"/></cellXfs>)")),
              Json::parse(R"([["2023-03-15"]])"));
}

TEST(ExcelDatum, RangeAndRounding) {
    EXPECT_EQ(excel_datum(0.999), std::nullopt);
    EXPECT_EQ(excel_datum(25569), "1970-01-01");
    // Times round to whole minutes: 0.4 of a minute falls back to midnight, which is left out, and
    // 0.6 becomes 00:01.
    EXPECT_EQ(excel_datum(25569 + 1.0 / 1440 * 0.4), "1970-01-01");
    EXPECT_EQ(excel_datum(25569 + 1.0 / 1440 * 0.6), "1970-01-01 00:01");
    EXPECT_EQ(excel_datum(25569 + 1439.4 / 1440), "1970-01-01 23:59");
    // NaN fails every comparison, so a range check has to be written such that it is refused too.
    EXPECT_EQ(excel_datum(std::nan("")), std::nullopt);
    // What the writer makes of a date text the reader gives back (1900 included).
    for (const char* d : {"1900-01-01", "1900-02-28", "1900-03-01", "2000-02-29", "2024-01-15", "9999-12-31"})
        EXPECT_EQ(excel_datum(static_cast<double>(*xlsx_dagnummer(d))), d);
}

TEST(IsDatumformaat, Codes) {
    // A d, m, y or h makes a date only where it is part of the format itself. Quoted text, an
    // escaped letter and a colour such as [Red] do not count, whereas the hours in [h] do.
    const std::pair<const char*, bool> gevallen[] = {
        {"d-m-yyyy", true},     {"[$-413]d mmm yy", true}, {"h:mm", true},     {"[h]:mm:ss", true},
        {"General", false},     {"0.00", false},           {"[Red]0", false},  {"0.00E+00", false},
        {"#,##0\" stuks\"", false}, {"\\d0", false},         {"@", false},
    };
    // 200 is no built-in format, so the code in the map decides.
    for (auto [code, datum] : gevallen) EXPECT_EQ(is_datumformaat(200, {{200, code}}), datum) << code;
    // These are the first and last ids of the built-in date ranges. They stay dates although the
    // map gives them the code "0".
    for (std::uint32_t id : {14u, 22u, 27u, 36u, 45u, 47u, 50u, 58u}) EXPECT_TRUE(is_datumformaat(id, {{id, "0"}}));
    // The ids just outside those ranges, with an empty map, so that nothing but the id can decide.
    for (std::uint32_t id : {0u, 13u, 23u, 26u, 37u, 44u, 48u, 49u, 59u}) EXPECT_FALSE(is_datumformaat(id, {}));
}

TEST(XlsxLezen, SheetsRelationshipsAndNamespaces) {
    const std::string strict_ns = R"(xmlns="http://purl.oclc.org/ooxml/spreadsheetml/main" )"
                                  R"(xmlns:r="http://purl.oclc.org/ooxml/officeDocument/relationships")";
    // The prefix x and the made-up namespaces show that elements are found by their local names,
    // whatever they are bound to.
    const std::string wb = "<x:workbook xmlns:x=\"urn:x\" xmlns:r=\"urn:r\"><x:sheets>"
                           R"(<x:sheet name="Eerste" r:id="rA"/><x:sheet name="Zonder rel" r:id="rZ"/>)"
                           R"(<x:sheet name="Absoluut" r:id="rB"/><x:sheet name="Weg" r:id="rC"/><x:sheet r:id="rD"/>)"
                           "</x:sheets></x:workbook>";
    // rA is there twice and the later target counts, as a.xml is not in the package. rB starts at
    // the root of the package. rD has no target, and rZ in the workbook has no relationship at
    // all: both fall back on the sheet's position.
    const std::string rels = R"(<Relationships><Relationship Id="rA" Target="worksheets/a.xml"/>)"
                             R"(<Relationship Id="rB" Target="/xl/worksheets/b.xml"/>)"
                             R"(<Relationship Id="rC" Target="../c.xml"/><Relationship Id="rD"/>)"
                             R"(<Relationship Id="rA" Target="worksheets/a2.xml"/></Relationships>)";
    // Each part holds its own number, so the value read tells which part a sheet was taken from.
    auto blad = [&](int v) {
        return "<worksheet " + strict_ns + "><sheetData><row><c><v>" + std::to_string(v) + "</v></c></row></sheetData></worksheet>";
    };
    const std::string bestand = pakket({{"xl/workbook.xml", wb}, {"xl/_rels/workbook.xml.rels", rels},
                                        {"xl/worksheets/a2.xml", blad(1)}, {"xl/worksheets/sheet2.xml", blad(2)},
                                        {"xl/worksheets/b.xml", blad(3)}, {"c.xml", blad(4)},
                                        {"xl/worksheets/sheet5.xml", "<chartsheet/>"}});
    auto r = xlsx_lezen(bestand);
    ASSERT_TRUE(r) << r.error();
    // Five sheets are named and four come back. "Weg" is left out, although a c.xml is in the
    // package: its target climbs out of xl. The last one, fifth in the list, finds sheet5.xml by
    // its position and has no name and no rows.
    ASSERT_EQ(r->size(), 4u);
    EXPECT_EQ((*r)[0].naam, "Eerste");
    EXPECT_EQ(Json((*r)[0].rijen), Json::parse("[[1]]"));
    EXPECT_EQ((*r)[1].naam, "Zonder rel");
    EXPECT_EQ(Json((*r)[1].rijen), Json::parse("[[2]]"));
    EXPECT_EQ((*r)[2].naam, "Absoluut");
    EXPECT_EQ((*r)[3].naam, "");
    EXPECT_TRUE((*r)[3].rijen.empty());
}

// The UTF-8 check skips eight ASCII bytes at a time: a broken or a valid sequence gives the
// same verdict as a walk over every character, wherever it stands against those eight.
TEST(IsUtf8, EveryPlaceOfASequenceInALongAsciiText) {
    // The slow check to compare with. A broken byte comes back as U+FFFD with length 1, whereas a
    // real U+FFFD in the text is three bytes long, so the length tells them apart.
    const auto per_teken = [](std::string_view s) {
        for (std::size_t i = 0; i < s.size();) {
            auto [c, n] = utf8_teken(s, i);
            if (c == 0xFFFD && n == 1) return false;
            i += n;
        }
        return true;
    };
    // The first four are valid, with U+FFFD itself among them. The others are lone bytes,
    // sequences cut short, an overlong form, a surrogate, a value above U+10FFFF, and a lead byte
    // followed by an ASCII character.
    const std::string_view reeksen[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD", "\xFF", "\x80",
                                        "\xC3", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3\x28"};
    for (const std::string_view r : reeksen) {
        // Twenty places cover each position against a block of eight more than twice. At 20 the
        // sequence ends the text, so a cut one runs into the end and not into a letter.
        for (std::size_t plek = 0; plek <= 20; ++plek) {
            const std::string s = std::string(plek, 'a') + std::string(r) + std::string(20 - plek, 'b');
            EXPECT_EQ(is_utf8(s), per_teken(s)) << testing::PrintToString(s);
        }
    }
    EXPECT_TRUE(is_utf8(std::string(1000, 'x')));
    EXPECT_FALSE(is_utf8(std::string(1000, 'x') + "\xFE"));
}

namespace {

// A process's resident size and its peak, in kB, from /proc/self/status.
long status_kb(const char* veld) {
    // Each line is a name, blanks, a number and kB; atol skips the blanks and stops at the unit.
    // -1 means the field was not found.
    std::ifstream in("/proc/self/status");
    for (std::string regel; std::getline(in, regel);)
        if (regel.starts_with(veld)) return std::atol(regel.c_str() + std::strlen(veld));
    return -1;
}

}  // namespace

// A workbook of many rows of text cells is read within a small multiple of its unpacked
// parts, not at a hundred bytes a cell for the parsed tree of the whole sheet: measured in a
// child process, whose peak is its own.
TEST(XlsxLezen, VeelTekstcellenKostenGeenBoomVanHetHeleBlad) {
    // Four times the rows that the reader keeps, so most of the sheet has to be passed over
    // without piling up.
    constexpr int RIJEN = 200'000;
    std::string sst, blad;
    // The multiplication wraps round in unsigned arithmetic and gives each of the 800,000 strings
    // its own tail.
    for (int i = 0; i < 4 * RIJEN; ++i) sst += fmt::format("<si><t>Tekst {} {:08x}</t></si>", i, i * 2654435761u);
    for (int r = 1; r <= RIJEN; ++r) {
        blad += fmt::format("<row r=\"{}\">", r);
        for (int k = 0; k < 4; ++k) blad += fmt::format("<c r=\"{}{}\" t=\"s\"><v>{}</v></c>", char('A' + k), r, 4 * (r - 1) + k);
        blad += "</row>";
    }
    const std::size_t uitgepakt = sst.size() + blad.size();
    const std::string bestand = boek(blad, sst);
    // Clearing alone would keep the buffers, so they are given back before the fork; the child
    // would otherwise start with them.
    sst.clear();
    sst.shrink_to_fit();
    blad.clear();
    blad.shrink_to_fit();

    int pijp[2];
    ASSERT_EQ(::pipe(pijp), 0);
    const pid_t kind = ::fork();
    // The child sends two numbers through the pipe and leaves through _exit, so it does not go on
    // with the other tests or write out output buffers it inherited.
    if (kind == 0) {
        // Taken before reading, so that what the child already held, the package included, is
        // subtracted from the peak.
        const long begin = status_kb("VmRSS:");
        auto r = xlsx_lezen(bestand);
        const long piek = status_kb("VmHWM:");
        // 1 when exactly the permitted number of rows is there and the last cell kept holds its
        // own string: row 50,000, fourth column, is index 4 * 49,999 + 3 = 199,999.
        const long uit[2] = {r && (*r)[0].rijen.size() == XLSX_MAX_RIJEN && (*r)[0].rijen[49'999][3] == "Tekst 199999 " + fmt::format("{:08x}", 199999u * 2654435761u) ? 1L : 0L,
                             piek - begin};
        (void)!::write(pijp[1], uit, sizeof uit);
        ::_exit(0);
    }
    ::close(pijp[1]);
    long uit[2] = {0, -1};
    // The parent has closed its own writing end by now, so a child that dies early gives end of
    // file here, and a failed check, instead of a wait without end.
    ASSERT_EQ(::read(pijp[0], uit, sizeof uit), static_cast<ssize_t>(sizeof uit));
    ::close(pijp[0]);
    ::waitpid(kind, nullptr, 0);
    EXPECT_EQ(uit[0], 1) << "read as written";
    const double mb = uit[1] / 1024.0, deel = uitgepakt / 1048576.0;
    RecordProperty("piek_mb", std::to_string(mb));
    // The limit is tied to the unpacked size, so it stays meaningful when the number of rows is
    // changed.
    EXPECT_LT(mb, 2 * deel) << "peak " << mb << " MB over " << deel << " MB of unpacked parts";
}
