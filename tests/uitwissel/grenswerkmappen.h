// Workbooks of a few hundred KB that unpack to the reader's limits, made by the tests
// themselves: one part repeats a small piece of XML millions of times, streamed through the
// zip writer, so nothing large is ever stored or held twice.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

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

}  // namespace vzt
