// Series output over 50 000 documents of 100 customers:
//   BM_ReeksZoek         the search of a whole year with file names (goal: under 500 ms),
//                        beside BM_ReeksKandidaten, its query alone, as the peer, and
//                        BM_ReeksZoekGeschreven, the same search as the opdracht answers it
//                        (its rows written straight into the answer's text);
//   BM_ReeksNamen        the names of 10 000 listed documents, found by a hash lookup,
//                        beside BM_ReeksNamenPerScan, the same found by a scan of the loaded
//                        documents per listed one (what the lookup saves);
//   BM_ReeksLos          "los" of 1 000 one-page invoices through the direct command with
//                        three workers (goal: under 60 s), beside BM_EenPdf, one such PDF
//                        with the browser warm (about 116 ms): three workers should bring the
//                        series well under 1 000 times that; BM_DriePdfsTegelijk shows how far
//                        the browser runs three pages side by side. The series measures that
//                        rate itself in the same run, half before and half after it, and
//                        gives "verhouding", its time against 1 000 PDFs at that rate (goal:
//                        at most 1.1), the most pages and renderer processes of the PDF
//                        browser during the series (goal: the pool's four, and Chromium's
//                        spare renderer), the documents lost ("fouten", of which to a time-out
//                        "tijd_om": none, also on a loaded machine) and the load it ran at.
//                        At a load of 34-66: 74-84 s, 0.90-0.94x, three pages, five renderers
//                        (each document on a page of its own before: 11 pages, 12 renderers).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <unordered_set>

#include <benchmark/benchmark.h>

#include "document/arms_document.h"
#include "document/direct_document.h"
#include "document/document_html.h"
#include "document/reeks.h"
#include "document/uitvoer_historie.h"
#include "hulp.h"
#include "kern/jsontekst.h"
#include "platform/pdf.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "app/registratie.h"

namespace {
// The services as the program builds them.
const vz::Diensten& bench_diensten() {
    static const vz::Diensten d = vz::diensten_bouwen();
    return d;
}
}  // namespace

namespace {

namespace fs = std::filesystem;
using vz::bench_hulp::zeker;

// VZ_BENCH_FACTUREN, a number of invoices beside the large administration's 100 000, sets the
// sizes in proportion (for a quick run; the goals are those of the sizes here).
int maat(int n) {
    const char* f = std::getenv("VZ_BENCH_FACTUREN");
    if (!f || std::atoi(f) <= 0) return n;
    return std::max(10, static_cast<int>(n * (std::atoi(f) / 100000.0)));
}
const int kDocumenten = maat(50000);
const int kNamen = maat(10000);
const int kLos = maat(1000);

struct Omgeving {
    vz::bench_hulp::Werkmap werkmap{"reeks"};
    std::string pad = (werkmap.map / "reeks.sqlite").string();
    vz::ArmRegister arms;
    vz::Diensten diensten;
    vz::DirectRegister direct;
    std::shared_ptr<vz::PlatformStaat> staat = std::make_shared<vz::PlatformStaat>();

    Omgeving() {
        zeker(vz::database_nieuw_maken(pad));
        auto db = zeker(vz::Db::openen(pad));
        zeker(db.exec(vz::bench_hulp::rijen_sql(db, "company", 1, "CompanyID, CompanyName", "n, 'Houtwerk'")));
        zeker(db.exec(vz::bench_hulp::rijen_sql(db, "klanten", 100, "KlantID, Bedrijfsnaam",
                                                "n, 'Klant ' || n || ' BV'")));
        zeker(db.exec(vz::bench_hulp::kaarten_sql(
            db, kDocumenten,
            "CardsHandle, MasterID, CardID, CardType, KlantID, CompanyID, CardDatum, VervalDatum, FullCardID, "
            "TotaalBedragExclBTW, TotaalBedragInclBTW, IsShowValutaSymbol, IsShowValutaSymbolOpRegel",
            "n, n, n, CASE WHEN n % 10 = 0 THEN 1 ELSE 0 END, 1 + n % 100, 1, "
            "date('2025-01-01', '+' || (n % 365) || ' days'), date('2025-01-31', '+' || (n % 365) || ' days'), "
            "'2025-' || printf('%05d', n), 100, 121, 1, 1")));
        zeker(db.exec(vz::bench_hulp::rijen_sql(
            db, "cardlines", kLos,
            "CardsHandle, SortOrder, Omschrijving, Hoeveelheid, EenheidsPrijsExclBTW, EenheidsBtwPercentage, BtwCode, "
            "TotaalPrijsExclBTW, TotaalPrijsInclBTW",
            "n, 1, 'Eiken tafel', 1, 100, 21, 1, 100, 121")));
        zeker(db.exec(vz::bench_hulp::rijen_sql(db, "cardpayments", kDocumenten / 4, "CardsHandle, BedragVoldaan",
                                                "n * 4, 121")));
        vz::registreer_document(arms);
        vz::registreer_uitvoer(arms);
        vz::registreer_direct_document(direct);
        staat->database.reset(new vz::DatabaseStaat{pad, std::move(db), {}, nullptr, {}});
        staat->lokale_weg = [this](vz::DatabaseStaat& s, const vz::Aanroeper& a, std::string_view naam,
                                     const vz::Json& args) { return vz::opdracht_uitvoeren(arms, diensten, s, a, naam, args); };
    }
    ~Omgeving() { staat->lokale_weg = nullptr; }
    vz::Db& db() { return staat->database->db; }
    vz::Uitkomst<vz::Json> invoke(const std::string& naam, const vz::Json& args) {
        std::promise<vz::Uitkomst<vz::Json>> p;
        auto f = p.get_future();
        direct.uitvoeren(naam, args, staat, nullptr, [&p](vz::Uitkomst<vz::Json> a) { p.set_value(std::move(a)); });
        return f.get();
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

const vz::Json kJaar{{"van", "2025-01-01"}, {"tot", "2025-12-31"}, {"soorten", {"factuur", "credit"}}};

void BM_ReeksZoek(benchmark::State& st) {
    auto& o = omgeving();
    std::size_t n = 0;
    for (auto _ : st) {
        auto a = vz::reeks_zoek(o.db(), kJaar);
        if (!a) return st.SkipWithError(a.error().c_str());
        n = (*a)["documenten"].size();
    }
    st.counters["documenten"] = static_cast<double>(n);
}
BENCHMARK(BM_ReeksZoek)->Unit(benchmark::kMillisecond);

// The same search as the opdracht answers it: its rows written as the answer's text.
void BM_ReeksZoekGeschreven(benchmark::State& st) {
    auto& o = omgeving();
    std::size_t bytes = 0;
    for (auto _ : st) {
        auto a = vz::reeks_zoek_geschreven(o.db(), kJaar);
        if (!a) return st.SkipWithError(a.error().c_str());
        bytes = vz::geschreven_json(*a) ? vz::geschreven_json(*a)->size() : 0;
    }
    st.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ReeksZoekGeschreven)->Unit(benchmark::kMillisecond);

void BM_ReeksKandidaten(benchmark::State& st) {
    auto& o = omgeving();
    const auto f = vz::reeks_filter_lezen(kJaar);
    for (auto _ : st) {
        auto a = vz::reeks_documenten_laden(o.db(), f);
        if (!a) return st.SkipWithError(a.error().c_str());
        benchmark::DoNotOptimize(a->size());
    }
}
BENCHMARK(BM_ReeksKandidaten)->Unit(benchmark::kMillisecond);

vz::Json lijst() {
    vz::Json l = vz::Json::array();
    for (int i = 0; i < kNamen; ++i) l.push_back((i * 7919) % kDocumenten + 1);
    return l;
}

void BM_ReeksNamen(benchmark::State& st) {
    auto& o = omgeving();
    const vz::Json args{{"cardsHandles", lijst()}};
    for (auto _ : st) {
        auto a = vz::reeks_namen(o.db(), args);
        if (!a) return st.SkipWithError(a.error().c_str());
        if ((*a)["documenten"].size() != static_cast<std::size_t>(kNamen)) return st.SkipWithError("names missing");
    }
}
BENCHMARK(BM_ReeksNamen)->Unit(benchmark::kMillisecond);

// The peer: the same candidates and names, each listed document found by a scan.
void BM_ReeksNamenPerScan(benchmark::State& st) {
    auto& o = omgeving();
    const vz::Json l = lijst();
    for (auto _ : st) {
        vz::ReeksFilter f;
        f.cards_handles = std::vector<std::int64_t>{};
        auto docs = vz::reeks_documenten_laden(o.db(), f);
        if (!docs) return st.SkipWithError(docs.error().c_str());
        const std::string patroon = vz::reeks_patroon_lezen(o.db());
        std::unordered_set<std::string> gebruikt;
        vz::Json uit = vz::Json::array();
        for (const auto& h : l) {
            auto it = std::find_if(docs->begin(), docs->end(), [&](const vz::ReeksDocument& d) { return d.cards_handle == h; });
            if (it == docs->end()) continue;
            uit.push_back(vz::Json{{"cardsHandle", h},
                                   {"nummer", vz::documentsoort_naam(it->soort) + " " + it->nummer},
                                   {"bestand", vz::unieke_bestandsnaam(vz::reeks_bestandsnaam(patroon, *it), gebruikt)}});
        }
        benchmark::DoNotOptimize(uit.size());
    }
}
BENCHMARK(BM_ReeksNamenPerScan)->Unit(benchmark::kMillisecond)->Iterations(2);

// The PDF of invoice 1 as the benchmarks below print it.
std::string factuur_html(Omgeving& o) {
    auto h = vz::document_html(o.db(), bench_diensten(), 1, std::nullopt, nullptr, std::nullopt, std::nullopt);
    return h ? (*h)["html"].get<std::string>() : std::string();
}

// Seconds per PDF of `rondes` rounds of three PDFs at once, one per thread.
double drie_tegelijk(const std::string& html, int rondes) {
    const auto begin = std::chrono::steady_clock::now();
    for (int r = 0; r < rondes; ++r) {
        std::vector<std::future<bool>> drie;
        for (int i = 0; i < 3; ++i)
            drie.push_back(std::async(std::launch::async, [&] { return static_cast<bool>(vz::html_naar_pdf_bytes(html)); }));
        for (auto& f : drie)
            if (!f.get()) return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / (3.0 * rondes);
}

// The highest number of pages and renderer processes of the PDF browser while it lives.
class BrowserStand {
public:
    BrowserStand()
        : draad_([this](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  if (auto s = vz::pdf_browser_stand()) {
                      paginas = std::max(paginas.load(), s->paginas);
                      renderers = std::max(renderers.load(), s->renderers);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          }) {}
    std::atomic<std::size_t> paginas{0}, renderers{0};

private:
    std::jthread draad_;
};

void BM_ReeksLos(benchmark::State& st) {
    auto& o = omgeving();
    const std::string html = factuur_html(o);
    if (html.empty()) return st.SkipWithError("no invoice HTML");
    const int rondes = std::max(3, kLos / 20);
    vz::Json handles = vz::Json::array();
    for (int h = 1; h <= kLos; ++h)
        if (h % 10 != 0) handles.push_back(h);  // invoices only: every tenth is a quote
    for (int h = kLos + 1; handles.size() < static_cast<std::size_t>(kLos); ++h) handles.push_back(h);
    const fs::path map = o.werkmap.map / "los";
    fs::create_directories(map);
    if (auto warm = vz::html_naar_pdf_bytes("<p>warm</p>"); !warm) return st.SkipWithError(warm.error().c_str());
    double last[1] = {0};
    (void)::getloadavg(last, 1);
    double peer = 0, reeks = 0;
    std::size_t paginas = 0, renderers = 0, fouten = 0, tijd_om = 0;
    for (auto _ : st) {
        st.PauseTiming();
        const double voor = drie_tegelijk(html, (rondes + 1) / 2);
        st.ResumeTiming();
        vz::Uitkomst<vz::Json> a = vz::Json();
        const auto begin = std::chrono::steady_clock::now();
        {
            BrowserStand stand;
            a = o.invoke("reeks_uitvoer", vz::Json{{"cardsHandles", handles}, {"uitvoer", "los"}, {"voorwaarden", false},
                                                   {"zonderLogos", false}, {"exemplaren", 1}, {"map", map.string()}});
            paginas = stand.paginas, renderers = stand.renderers;
        }
        reeks = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        st.PauseTiming();
        const double na = drie_tegelijk(html, rondes / 2);
        st.ResumeTiming();
        if (voor < 0 || na < 0) return st.SkipWithError("three PDFs at once failed");
        peer = (voor * ((rondes + 1) / 2) + na * (rondes / 2)) / rondes;
        if (!a) return st.SkipWithError(a.error().c_str());
        for (const auto& f : (*a)["fouten"]) {
            ++fouten;
            if (f.value("fout", "").find("time-out") != std::string::npos) ++tijd_om;
            std::fprintf(stderr, "BM_ReeksLos: %s\n", f.dump().c_str());
        }
        if ((*a)["klaar"] != kLos) return st.SkipWithError(a->dump().c_str());
    }
    st.counters["pdfs"] = kLos;
    st.counters["drie_tegelijk_ms"] = peer * 1000;
    st.counters["verhouding"] = reeks / (kLos * peer);
    st.counters["max_paginas"] = static_cast<double>(paginas);
    st.counters["max_renderers"] = static_cast<double>(renderers);
    st.counters["fouten"] = static_cast<double>(fouten);
    st.counters["tijd_om"] = static_cast<double>(tijd_om);
    st.counters["last"] = last[0];
}
BENCHMARK(BM_ReeksLos)->Unit(benchmark::kSecond)->Iterations(1);

void BM_EenPdf(benchmark::State& st) {
    auto& o = omgeving();
    auto h = vz::document_html(o.db(), bench_diensten(), 1, std::nullopt, nullptr, std::nullopt, std::nullopt);
    if (!h) return st.SkipWithError(h.error().c_str());
    const std::string html = (*h)["html"].get<std::string>();
    if (auto warm = vz::html_naar_pdf_bytes(html); !warm) return st.SkipWithError(warm.error().c_str());
    for (auto _ : st) {
        auto r = vz::html_naar_pdf_bytes(html);
        if (!r) return st.SkipWithError(r.error().c_str());
    }
}
BENCHMARK(BM_EenPdf)->Unit(benchmark::kMillisecond);

// Three PDFs at once, one per thread, as the series' workers make them: beside BM_EenPdf it
// shows how far the browser itself runs pages side by side.
void BM_DriePdfsTegelijk(benchmark::State& st) {
    auto& o = omgeving();
    auto h = vz::document_html(o.db(), bench_diensten(), 1, std::nullopt, nullptr, std::nullopt, std::nullopt);
    if (!h) return st.SkipWithError(h.error().c_str());
    const std::string html = (*h)["html"].get<std::string>();
    if (auto warm = vz::html_naar_pdf_bytes(html); !warm) return st.SkipWithError(warm.error().c_str());
    for (auto _ : st) {
        std::vector<std::future<bool>> drie;
        for (int i = 0; i < 3; ++i)
            drie.push_back(std::async(std::launch::async, [&] { return static_cast<bool>(vz::html_naar_pdf_bytes(html)); }));
        for (auto& f : drie)
            if (!f.get()) return st.SkipWithError("pdf");
    }
}
BENCHMARK(BM_DriePdfsTegelijk)->Unit(benchmark::kMillisecond);

}  // namespace
