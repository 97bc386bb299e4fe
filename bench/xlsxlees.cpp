// Reading a sheet of 50,000 rows x 30 columns with shared strings, as an import file.
// Goals: read in under 3 s and 500 MB; the answer of uitwissel_lees (the JSON text the page
// gets) within 1 s more. The peak resident size of the process is reported as a counter.
// Beside it a package of 20,000 entries whose workbook names 20,000 sheets, all but one of
// them missing (a file of some 2 MB): read in under 1 s, as every part is one look-up, however
// many entries the directory holds.
#include <sys/resource.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "uitwissel/uitwisselscherm.h"
#include "uitwissel/xlsxlees.h"
#include "uitwissel/zip.h"

namespace {

constexpr int RIJEN = 50'000, KOLOMMEN = 30;

// Column letters of a zero-based index. The letters have no zero digit, hence the n - 1 in each
// step: index 25 gives "Z", 26 gives "AA" and 29, the last one used here, "AD".
std::string kolom(int i) {
    std::string s;
    for (int n = i + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
    return s;
}

// The import file as bytes in memory, built once and shared by two benchmarks. They fetch it
// before their timed loop, so generating it is not measured.
const std::string& werkmap() {
    static const std::string bytes = [] {
        const std::string ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
        std::string sst = "<sst " + ns + ">";
        const int verschillend = 20000;
        // 20,000 distinct texts serve 1,000,000 text cells (20 of the 30 columns), so each is
        // referred to many times, as in a real export.
        for (int i = 0; i < verschillend; ++i) sst += "<si><t>Waarde nummer " + std::to_string(i) + "</t></si>";
        sst += "</sst>";
        std::string blad = "<worksheet " + ns + "><sheetData>";
        for (int r = 1; r <= RIJEN; ++r) {
            blad += "<row r=\"" + std::to_string(r) + "\">";
            for (int c = 0; c < KOLOMMEN; ++c) {
                const std::string ref = kolom(c) + std::to_string(r);
                // Every third column is a number, the others point into the shared strings. Row 1
                // has 33.25 in column C, and its column A points to text 7, "Waarde nummer 7".
                if (c % 3 == 2)
                    blad += "<c r=\"" + ref + "\"><v>" + std::to_string(r * 31 + c) + ".25</v></c>";
                else
                    blad += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string((r * 7 + c * 13) % verschillend) + "</v></c>";
            }
            blad += "</row>";
        }
        blad += "</sheetData></worksheet>";
        const std::string wb = "<workbook " + ns +
                               R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                               R"(<sheets><sheet name="Import" sheetId="1" r:id="rId1"/></sheets></workbook>)";
        // The Id must equal the r:id of the sheet above, and the target is relative to the xl
        // folder; together they lead from the sheet's name to its part.
        const std::string rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                                 R"(<Relationship Id="rId1" Type="t" Target="worksheets/sheet1.xml"/></Relationships>)";
        std::vector<vz::ZipItem> items = {{"xl/workbook.xml", wb},
                                          {"xl/_rels/workbook.xml.rels", rels},
                                          {"xl/sharedStrings.xml", sst},
                                          {"xl/worksheets/sheet1.xml", blad}};
        return *vz::zip_schrijven(items);
    }();
    return bytes;
}

// The sheets B1 to B20000 carry no relation id and the package has no relations part, so the
// reader has to find a sheet's part by other means. Of those parts just sheet1.xml is there, among
// 20,000 empty image entries.
const std::string& veel_delen() {
    static const std::string bytes = [] {
        constexpr int AANTAL = 20'000;
        const std::string ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
        std::string wb = "<workbook " + ns + "><sheets>";
        for (int i = 1; i <= AANTAL; ++i) wb += "<sheet name=\"B" + std::to_string(i) + "\"/>";
        wb += "</sheets></workbook>";
        const std::string blad = "<worksheet " + ns + "><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>";
        std::vector<vz::ZipItem> items = {{"xl/workbook.xml", wb}, {"xl/worksheets/sheet1.xml", blad}};
        for (int i = 0; i < AANTAL; ++i) items.push_back({"xl/media/afbeelding" + std::to_string(i) + ".png", ""});
        return *vz::zip_schrijven(items);
    }();
    return bytes;
}

// Linux gives ru_maxrss in kilobytes, so 512,000 becomes 500. It is the highest value since the
// process started and never falls: building the test file and benchmarks that ran earlier count in
// it too.
double piek_mb() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_maxrss) / 1024.0;
}

// The bytes are already in memory, so the time is unpacking and parsing without any disk access.
void BM_xlsx_lezen(benchmark::State& st) {
    const std::string& f = werkmap();
    for (auto _ : st) {
        auto r = vz::xlsx_lezen(f);
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
    st.counters["piek_MB"] = piek_mb();
}

// Reading is part of this time as well; the cost of the answer alone is the difference with
// BM_xlsx_lezen.
void BM_uitwissel_lees_antwoord(benchmark::State& st) {
    const std::string& f = werkmap();
    for (auto _ : st) {
        auto r = vz::xlsx_lezen(f);
        if (!r) st.SkipWithError(r.error().c_str());
        vz::Json antwoord = vz::bladen_json(std::move(*r));
        antwoord["bestand"] = "import.xlsx";
        std::string tekst = antwoord.dump();
        benchmark::DoNotOptimize(tekst);
    }
    st.counters["piek_MB"] = piek_mb();
}

void BM_xlsx_lezen_veel_delen(benchmark::State& st) {
    const std::string& f = veel_delen();
    for (auto _ : st) {
        auto r = vz::xlsx_lezen(f);
        // A read that succeeds with any other number of sheets is reported as an error too, so
        // that a fast but wrong reader yields no figure.
        if (!r || r->size() != 1) st.SkipWithError(r ? "not one sheet" : r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}

}  // namespace

BENCHMARK(BM_xlsx_lezen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xlsx_lezen_veel_delen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_uitwissel_lees_antwoord)->Unit(benchmark::kMillisecond);
