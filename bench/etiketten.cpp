// The labels' speed goals, on a real new database with the 16 built-in formats and 200 own
// ones:
//   etiket_vellen answers the list that the Labels screen and the format editor load: under
//   2 ms, and within 3x of its peer, a bare SELECT of the same rows and columns.
//   etiket_vel_opslaan checks, writes one row and answers the list again: under 5 ms.
//   etiket_html, the live preview after every change: one sheet under 5 ms, 5000 labels under
//   100 ms; the PDF of 5000 labels under 15 s.
#include <string>

#include <benchmark/benchmark.h>

#include "etiketten/etiketinhoud.h"
#include "etiketten/etiketvel.h"
#include "hulp.h"
#include "platform/pdf.h"

using namespace vz;

namespace {

struct Bestand : bench_hulp::NieuweDatabase {
    std::int64_t eigen = 0;
    Bestand() : NieuweDatabase("etiketten") {
        for (int i = 0; i < 200; ++i) {
            Json vel{{"naam", "Eigen formaat " + std::to_string(i)}, {"merken", "Merk " + std::to_string(i)},
                     {"papierBreedte", 210}, {"papierHoogte", 297}, {"kolommen", 3}, {"rijen", 8},
                     {"etiketBreedte", 70}, {"etiketHoogte", 37}, {"margeBoven", 0.5}};
            eigen = bench_hulp::zeker(etiket_vel_opslaan(db, vel))["id"];
        }
    }
};

Bestand& bestand() {
    static Bestand b;
    return b;
}

void EtiketVellen(benchmark::State& st) {
    auto& db = bestand().db;
    for (auto _ : st) {
        auto a = etiket_vellen(db);
        if (!a || (*a)["vellen"].size() != 216) st.SkipWithError("wrong answer");
        benchmark::DoNotOptimize(a);
    }
}

// The peer: the same rows and columns read from the file, nothing else.
void KaleSelect(benchmark::State& st) {
    auto& db = bestand().db;
    for (auto _ : st) {
        auto s = db.prepare(
            "SELECT ID, Code, Naam, Merken, Soort, PapierBreedte, PapierHoogte, Kolommen, Rijen, EtiketBreedte, "
            "EtiketHoogte, MargeBoven, MargeLinks, TussenKolommen, TussenRijen, Hoek FROM etiketvellen "
            "ORDER BY Code IS NULL, ID");
        double som = 0;
        std::size_t tekens = 0;
        while (*s->stap()) {
            som += static_cast<double>(s->geheel(0) + s->geheel(7) + s->geheel(8));
            for (int c : {5, 6, 9, 10, 11, 12, 13, 14, 15}) som += s->getal(c);
            for (int c : {1, 2, 3, 4}) tekens += s->tekst_zicht(c).size();
        }
        benchmark::DoNotOptimize(som);
        benchmark::DoNotOptimize(tekens);
    }
}

void EtiketVelOpslaan(benchmark::State& st) {
    auto& b = bestand();
    Json vel{{"id", b.eigen}, {"naam", "Eigen formaat 199"}, {"papierBreedte", 210}, {"papierHoogte", 297},
             {"kolommen", 3}, {"rijen", 8}, {"etiketBreedte", 70}, {"etiketHoogte", 37}};
    int i = 0;
    for (auto _ : st) {
        vel["margeBoven"] = (++i % 2) ? 1.0 : 0.5;
        auto a = etiket_vel_opslaan(b.db, vel);
        if (!a) st.SkipWithError(a.error().c_str());
    }
}

}  // namespace

BENCHMARK(EtiketVellen)->Unit(benchmark::kMicrosecond);
BENCHMARK(KaleSelect)->Unit(benchmark::kMicrosecond);
BENCHMARK(EtiketVelOpslaan)->Unit(benchmark::kMicrosecond);

namespace {

void EtiketHtmlEenVel(benchmark::State& st) {
    auto& db = bestand().db;
    const Json args{{"bron", "tekst"}, {"tekst", "Jansen BV\nt.a.v. Jan Jansen\nKerkstraat 12\n1234 AB  GOUDA"},
                    {"aantal", 24}, {"voorbeeld", true}};
    for (auto _ : st) {
        auto a = etiket_html(db, args);
        if (!a || (*a)["etiketten"] != 24) st.SkipWithError("wrong answer");
        benchmark::DoNotOptimize(a);
    }
}

Json vijfduizend() {
    return Json{{"bron", "tekst"}, {"tekst", "Jansen BV\nt.a.v. Jan Jansen\nKerkstraat 12\n1234 AB  GOUDA"},
                {"aantal", 5000}, {"voorbeeld", true}};
}

void EtiketHtml5000(benchmark::State& st) {
    auto& db = bestand().db;
    const Json args = vijfduizend();
    for (auto _ : st) {
        auto a = etiket_html(db, args);
        if (!a || (*a)["etiketten"] != 5000) st.SkipWithError("wrong answer");
        benchmark::DoNotOptimize(a);
    }
}

void EtiketPdf5000(benchmark::State& st) {
    auto& db = bestand().db;
    Json args = vijfduizend();
    args["voorbeeld"] = false;
    const std::string html = bench_hulp::zeker(etiket_html(db, args))["html"];
    bench_hulp::Werkmap map("etiketpdf");
    for (auto _ : st) {
        auto r = html_naar_pdf(html, (map.map / "etiketten.pdf").string(), false, Papiermaat{210, 297});
        if (!r) st.SkipWithError(r.error().c_str());
    }
}

}  // namespace

BENCHMARK(EtiketHtmlEenVel)->Unit(benchmark::kMicrosecond);
BENCHMARK(EtiketHtml5000)->Unit(benchmark::kMillisecond);
BENCHMARK(EtiketPdf5000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
