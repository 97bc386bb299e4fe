// Writing a workbook of 100,000 rows x 10 columns (texts, numbers, amounts, dates) to a file,
// against libxlsxwriter on the same data. Goal: ours within 1.5x the peer's time.
//
// The peer is loaded at run time (libxlsxwriter.so.4), so the benchmark builds without
// linking it and reports the peer as skipped when the library is absent. It runs in both of
// its modes: the default (shared strings) and constant memory (inline strings, as ours).
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include "uitwissel/xlsx.h"
#include "xlsxpeer.h"

namespace {

// Both writers handle exactly this many rows: the data is built up to it and the peer's loop
// indexes the data with it.
constexpr int RIJEN = 100'000;

// One source row, its fields in the order of the sheet's ten columns. The two dates are day
// numbers in which 25569 stands for 1970-01-01; the peer writes them as they are, while our model
// turns them into text first.
struct Rij {
    std::string klant, plaats, code, omschrijving;
    double aantal, prijs, totaal, btw;
    std::int64_t datum, verval;
};

// Built on the first call and kept for the whole run, so the returned reference stays valid. Every
// value follows from the row number alone, so both writers and every run get the same data.
// Callers fetch it before their timed loop.
const std::vector<Rij>& gegevens() {
    static const std::vector<Rij> r = [] {
        std::vector<Rij> v;
        v.reserve(RIJEN);
        const char* plaatsen[] = {"Gouda", "Utrecht", "Köln", "Antwerpen", "Den Haag"};
        for (int i = 0; i < RIJEN; ++i) {
            // The customer number is 100000 + ((i * 7) % 9973): row 2000 gives 14000 % 9973 =
            // 4027, so "Klant 104027". Places and codes repeat while each description is unique,
            // so a table of shared strings meets both cases.
            v.push_back({"Klant " + std::to_string(100000 + i * 7 % 9973), plaatsen[i % 5], "P-" + std::to_string(i % 4999),
                         "Omschrijving van regel " + std::to_string(i) + (i % 3 ? " met wat meer tekst" : ""),
                         static_cast<double>(i % 17), 1.25 + (i % 1000) * 0.37, (i % 17) * (1.25 + (i % 1000) * 0.37),
                         21.0, 45000 + i % 1500, 45030 + i % 1500});
        }
        return v;
    }();
    return r;
}

std::string datumtekst(std::int64_t dag) {
    // Day numbers back to ISO text for our model (the writer turns them into numbers again).
    std::int64_t z = dag - 25569 + 719468;
    // z counts days from 1 March of year 0, in eras of 400 years. Day 45000 gives z = 738899, era
    // 5 and day 8414 within it. The plain division holds only for z of zero or more, which the day
    // numbers here satisfy.
    const std::int64_t era = z / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The leap days are taken out before dividing by 365: day 8414 becomes 8409, year 23 of the
    // era, and leaves day 14 of that year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, which puts the leap day at the very end of the year. Day 14
    // gives month 0 and so 15 March 2023.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Months 10 and 11 are January and February of the next calendar year, hence the extra year
    // added in the text below.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(yoe + era * 400 + (m <= 2)), m, d);
    return buf;
}

// The cells are matched to the columns by position, so both lists must keep the same order. It is
// called before the timed loop, so building the JSON values is not measured.
std::vector<vz::WerkmapBlad> model() {
    using vz::KolomSoort;
    vz::WerkmapBlad b;
    b.naam = "Regels";
    b.kolommen = {{"Klant", KolomSoort::tekst, 0},   {"Plaats", KolomSoort::tekst, 0}, {"Code", KolomSoort::tekst, 0},
                  {"Omschrijving", KolomSoort::tekst, 0}, {"Aantal", KolomSoort::getal, 0}, {"Prijs", KolomSoort::geld, 0},
                  {"Totaal", KolomSoort::geld, 0},  {"Btw", KolomSoort::getal, 0},    {"Datum", KolomSoort::datum, 0},
                  {"Vervaldatum", KolomSoort::datum, 0}};
    for (const Rij& r : gegevens()) {
        b.rijen.push_back({vz::Json::array_t{r.klant, r.plaats, r.code, r.omschrijving, r.aantal, r.prijs, r.totaal, r.btw,
                                             datumtekst(r.datum), datumtekst(r.verval)},
                           false});
    }
    return {std::move(b)};
}

// The process number keeps two runs at the same time from writing each other's file.
std::string tijdelijk_pad(const char* naam) { return "/tmp/vz-bench-" + std::to_string(::getpid()) + "-" + naam; }

void BM_xlsx_schrijven(benchmark::State& st) {
    const auto bladen = model();
    const std::string pad = tijdelijk_pad("eigen.xlsx");
    for (auto _ : st) {
        auto bytes = vz::xlsx_schrijven(bladen);
        if (!bytes) {
            st.SkipWithError(bytes.error().c_str());
            return;
        }
        // The stream is a temporary, so it is flushed and closed within this statement and the
        // disk write counts in the time, as it does for the peer.
        std::ofstream(pad, std::ios::binary).write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    }
    std::remove(pad.c_str());
}

using vz::bench::Peer;
using vz::bench::peer;

// Rows are written strictly from top to bottom, which constant memory mode requires: there a row
// is flushed once the next one begins.
void peer_schrijven(benchmark::State& st, bool constant) {
    const Peer* p = peer();
    if (!p) {
        st.SkipWithError("libxlsxwriter.so.4 niet gevonden");
        return;
    }
    const auto& data = gegevens();
    const std::string pad = tijdelijk_pad("peer.xlsx");
    const char* koppen[] = {"Klant", "Plaats", "Code", "Omschrijving", "Aantal", "Prijs", "Totaal", "Btw", "Datum",
                            "Vervaldatum"};
    for (auto _ : st) {
        lxw_workbook_options opties{};
        opties.constant_memory = constant ? 1 : 0;
        lxw_workbook* wb = p->nieuw(pad.c_str(), &opties);
        lxw_worksheet* ws = p->blad(wb, "Regels");
        // Formats belong to the workbook and are freed with it, so each iteration makes its own.
        lxw_format* kop = p->formaat(wb);
        p->vet(kop);
        lxw_format* geld = p->formaat(wb);
        p->getalformaat(geld, "\"€ \"#,##0.00");
        lxw_format* datum = p->formaat(wb);
        p->getalformaat(datum, "dd\\-mm\\-yyyy");
        for (int c = 0; c < 10; ++c) p->kolom(ws, c, c, 14, nullptr);
        for (int c = 0; c < 10; ++c) p->tekst(ws, 0, c, koppen[c], kop);
        for (int i = 0; i < RIJEN; ++i) {
            const Rij& r = data[i];
            // Row 0 holds the headings, so data row 0 lands in row 1 and the last in row 100,000.
            const lxw_row_t rij = i + 1;
            p->tekst(ws, rij, 0, r.klant.c_str(), nullptr);
            p->tekst(ws, rij, 1, r.plaats.c_str(), nullptr);
            p->tekst(ws, rij, 2, r.code.c_str(), nullptr);
            p->tekst(ws, rij, 3, r.omschrijving.c_str(), nullptr);
            p->getal(ws, rij, 4, r.aantal, nullptr);
            p->getal(ws, rij, 5, r.prijs, geld);
            p->getal(ws, rij, 6, r.totaal, geld);
            p->getal(ws, rij, 7, r.btw, nullptr);
            p->getal(ws, rij, 8, static_cast<double>(r.datum), datum);
            p->getal(ws, rij, 9, static_cast<double>(r.verval), datum);
        }
        // Closing assembles and writes the file, so it must stay inside the timed loop. It also
        // frees the workbook; the sheet and format pointers are invalid afterwards.
        p->sluiten(wb);
    }
    std::remove(pad.c_str());
}

void BM_libxlsxwriter(benchmark::State& st) { peer_schrijven(st, false); }
void BM_libxlsxwriter_constant_memory(benchmark::State& st) { peer_schrijven(st, true); }

}  // namespace

BENCHMARK(BM_xlsx_schrijven)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_libxlsxwriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_libxlsxwriter_constant_memory)->Unit(benchmark::kMillisecond);
