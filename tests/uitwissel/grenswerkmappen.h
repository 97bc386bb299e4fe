// Workbooks of a few hundred KB that unpack to the reader's limits, made by the tests
// themselves: one part repeats a small piece of XML millions of times, streamed through the
// zip writer, so nothing large is ever stored or held twice; and a zip bomb written by hand.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "handzip.h"
#include "uitwissel/zip.h"

namespace vzt {

inline const std::string GRENS_NS = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                                    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// A part: `kop`, then `stuk` `keer` times, then `staart`.
struct Herhaald {
    std::string kop, stuk, staart;
    std::size_t keer = 0;
};

// One sheet "Blad" at xl/worksheets/sheet1.xml, and the shared strings when given; the zip, or
// an empty text after a failed assertion.
inline std::string grenswerkmap(const Herhaald& blad, const Herhaald& gedeeld = {}) {
    vz::ZipSchrijver z;
    auto deel = [&](const std::string& naam, const Herhaald& h) {
        if (!z.begin(naam) || !z.schrijf(h.kop)) return false;
        // Some thousand pieces at a time: the writer packs each call on its own.
        std::string blok;
        const std::size_t per = std::max<std::size_t>(1, (1u << 20) / std::max<std::size_t>(1, h.stuk.size()));
        for (std::size_t i = 0; i < per; ++i) blok += h.stuk;
        for (std::size_t gedaan = 0; gedaan < h.keer; gedaan += per) {
            const std::size_t n = std::min(per, h.keer - gedaan);
            if (!z.schrijf(std::string_view(blok).substr(0, n * h.stuk.size()))) return false;
        }
        return static_cast<bool>(z.schrijf(h.staart));
    };
    const bool goed =
        z.begin("xl/workbook.xml") &&
        z.schrijf("<workbook " + GRENS_NS + R"(><sheets><sheet name="Blad" sheetId="1" r:id="rId1"/></sheets></workbook>)") &&
        z.begin("xl/_rels/workbook.xml.rels") &&
        z.schrijf(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                  R"(<Relationship Id="rId1" Type="x" Target="worksheets/sheet1.xml"/></Relationships>)") &&
        deel("xl/worksheets/sheet1.xml", blad) && (gedeeld.kop.empty() || deel("xl/sharedStrings.xml", gedeeld));
    EXPECT_TRUE(goed);
    auto zip = z.afsluiten();
    EXPECT_TRUE(zip);
    return goed && zip ? *zip : std::string();
}

// One row of 13 million cells: 195 MB unpacked, past the elements of one row.
inline std::string rij_van_13_miljoen_cellen() {
    return grenswerkmap({"<worksheet " + GRENS_NS + R"(><sheetData><row r="1">)", "<c><v>1</v></c>",
                         "</row></sheetData></worksheet>", 13'000'000});
}

// 25 million column elements before the rows: 150 MB unpacked, past the elements of one part.
inline std::string blad_met_25_miljoen_kolommen() {
    return grenswerkmap({"<worksheet " + GRENS_NS + "><cols>", "<col/>",
                         "</cols><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>", 25'000'000});
}

// Shared strings of 260 MiB beside a sheet of one cell: past the bytes of one part.
inline std::string gedeelde_teksten_van_260_mib() {
    const std::string si = "<si><t>Klant</t></si>";
    return grenswerkmap({"<worksheet " + GRENS_NS + R"(><sheetData><row><c t="s"><v>0</v></c></row></sheetData></worksheet>)",
                         "", "", 0},
                        {"<sst " + GRENS_NS + ">", si, "</sst>", (260u << 20) / si.size()});
}

// Sound workbooks that unpack to some 200 MiB, under every cap of the reader: a sheet of four
// million rows of inline text, and shared strings beside a sheet of one cell.
inline std::string rijen_van_200_mib() {
    const std::string rij = R"(<row><c t="inlineStr"><is><t>Bakkerij Jansen</t></is></c></row>)";
    return grenswerkmap({"<worksheet " + GRENS_NS + "><sheetData>", rij, "</sheetData></worksheet>", (200u << 20) / rij.size()});
}
inline std::string teksten_van_200_mib() {
    const std::string si = "<si><t>Bakkerij Jansen</t></si>";
    return grenswerkmap({"<worksheet " + GRENS_NS + R"(><sheetData><row><c t="s"><v>0</v></c></row></sheetData></worksheet>)",
                         "", "", 0},
                        {"<sst " + GRENS_NS + ">", si, "</sst>", (200u << 20) / si.size()});
}

// ---- Zip bombs ---------------------------------------------------------------------------

// Raw deflate of n blanks at level 1 (quick to make), between `voor` and `na`.
inline std::string blanco_deflate(std::size_t n, const std::string& voor = "", const std::string& na = "") {
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    const std::string stuk(1 << 20, ' ');
    std::string uit;
    std::vector<unsigned char> buf(1 << 20);
    auto geef = [&](std::string_view in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        do {
            z.next_out = buf.data();
            z.avail_out = static_cast<uInt>(buf.size());
            deflate(&z, flush);
            uit.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    geef(voor, Z_NO_FLUSH);
    for (std::size_t gedaan = 0; gedaan < n; gedaan += stuk.size())
        geef(std::string_view(stuk).substr(0, std::min(stuk.size(), n - gedaan)), Z_NO_FLUSH);
    geef(na, Z_FINISH);
    deflateEnd(&z);
    return uit;
}

// Raw deflate of `kop`, then `keer` runs of `blok` MiB of blanks, then `staart`: each run is
// packed once and repeated, as a run packed after a full flush refers to nothing before it.
inline std::string deflate_herhaald(const std::string& kop, std::size_t blok_mib, std::size_t keer,
                                    const std::string& staart) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_RLE), Z_OK);
    auto pak = [&](std::string_view in, int flush) {
        std::string uit;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        char buf[1 << 16];
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            uit.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_in > 0 || z.avail_out == 0);
        return uit;
    };
    std::string uit = pak(kop, Z_FULL_FLUSH);
    const std::string leeg(blok_mib << 20, ' ');
    const std::string run = pak(leeg, Z_FULL_FLUSH);
    EXPECT_EQ(pak(leeg, Z_FULL_FLUSH), run) << "a run packs the same every time";
    for (std::size_t i = 0; i < keer; ++i) uit += run;
    uit += pak(staart, Z_FINISH);
    deflateEnd(&z);
    return uit;
}

// A workbook whose one sheet unpacks to 2 GiB (some 2 MB packed): the sheet's head, 2 GiB of
// blanks between its rows and its end. With `zip64` its sizes stand in the zip64 extra field.
inline std::string blad_van_2_gib(bool zip64) {
    const std::string kop = "<worksheet " + GRENS_NS + "><sheetData><row><c><v>1</v></c></row>";
    const std::string staart = "</sheetData></worksheet>";
    const std::size_t blok = 16, keer = 128;  // 2 GiB
    std::vector<HandIngang> ingangen{
        {"xl/workbook.xml",
         "<workbook " + GRENS_NS + R"(><sheets><sheet name="Blad" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="x" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", deflate_herhaald(kop, blok, keer, staart), 8,
         kop.size() + ((blok * keer) << 20) + staart.size()},
    };
    for (auto& i : ingangen)
        if (i.methode == 0) i.ongecomp = i.data.size();
    return handzip(ingangen, zip64);
}

}  // namespace vzt
