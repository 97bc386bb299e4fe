// The lists' back-end calls on a large administration (100 000 invoices, 10 000 customers,
// 20 000 products, 20 000 quotes, 50 000 bank transactions, 20 000 expenses; the sizes of
// `Omvang`): each list opdracht through the dispatcher with its answer written as the bridge
// sends it, beside one plain SELECT of the same rows and fields as its peer, and the two in
// turn with their ratio ("x" of <list>/verhouding). Goals: each list at most 2× its peer;
// `reeks_zoek` and `peppol_overzicht` at most 1.5×. The schedules' due periods, asked at start,
// are timed beside them, with the part that holds the database lock.
// VZ_BENCH_FACTUREN sets another number of invoices (the other sizes follow in proportion).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/kalelijsten.h"
#include "app/registratie.h"
#include "betalingen/herinneringen.h"
#include "db/staat.h"
#include "grootbestand.h"
#include "kern/dispatcher.h"
#include "kern/jsontekst.h"
#include "kern/kern.h"
#include "kern/slot.h"
#include "termijnen/planning_overzicht.h"

namespace {

using namespace vz;

struct Administratie {
    bench_hulp::Werkmap map{"lijsten"};
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten = diensten_bouwen();
    Administratie() {
        const bench_hulp::Omvang o = bench_hulp::omvang_uit_omgeving();
        const std::string pad = (map.map / "groot.sqlite").string();
        bench_hulp::grootbestand_maken(pad, o);
        staat = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{pad, bench_hulp::zeker(Db::openen(pad)), {}, nullptr, {}});
        alle_arms_registreren(arms);
    }
};

Administratie& administratie() {
    static Administratie a;
    return a;
}

const Aanroeper WIE{"0123456789abcdef", "bench"};

// The answer's JSON text as the bridge takes it: a written answer's own bytes, else the text
// the library writes of the tree; its size.
std::size_t antwoordtekst(const Json& r) {
    if (const auto* g = geschreven_json(r)) return g->size();
    std::string tekst = json_schrijven(r);
    benchmark::DoNotOptimize(tekst);
    return tekst.size();
}

// One opdracht as the page asks it: the dispatcher, the arm, and the answer's JSON text.
void opdracht(benchmark::State& st, const char* naam, const char* args) {
    auto& a = administratie();
    const Json j = Json::parse(args);
    std::size_t bytes = 0;
    for (auto _ : st) {
        auto r = opdracht_uitvoeren(a.arms, a.diensten, *a.staat, WIE, naam, j);
        if (!r) {
            st.SkipWithError(r.error().c_str());
            return;
        }
        bytes = antwoordtekst(*r);
    }
    st.counters["kB"] = double(bytes) / 1024;
}

// One run of the peer: one statement, every row stepped and every column read; its rows.
std::size_t kaal_lezen(const char* sql) {
    auto s = bench_hulp::zeker(administratie().staat->db.prepare(sql));
    std::size_t rijen = 0;
    while (bench_hulp::zeker(s.stap())) {
        for (int c = 0; c < s.kolommen(); ++c) benchmark::DoNotOptimize(s.tekst_zicht(c));
        ++rijen;
    }
    return rijen;
}

void kaal(benchmark::State& st, const char* sql) {
    administratie();  // made before the first round is timed
    std::size_t rijen = 0;
    for (auto _ : st) rijen = kaal_lezen(sql);
    st.counters["rijen"] = double(rijen);
}

// The opdracht and its peer one after the other in each round, so that both meet the same
// load: "x" is the opdracht's time over the peer's (the goal's ratio).
void verhouding(benchmark::State& st, const char* naam, const char* args, const char* sql) {
    auto& a = administratie();
    const Json j = Json::parse(args);
    using Klok = std::chrono::steady_clock;
    Klok::duration lijst{}, peer{};
    for (auto _ : st) {
        const auto t0 = Klok::now();
        auto r = opdracht_uitvoeren(a.arms, a.diensten, *a.staat, WIE, naam, j);
        if (!r) {
            st.SkipWithError(r.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(antwoordtekst(*r));
        const auto t1 = Klok::now();
        benchmark::DoNotOptimize(kaal_lezen(sql));
        const auto t2 = Klok::now();
        lijst += t1 - t0;
        peer += t2 - t1;
    }
    st.counters["x"] = peer.count() > 0 ? double(lijst.count()) / double(peer.count()) : 0;
}

struct Lijst {
    const char* naam;  // also that of its plain statement
    const char* opdracht;
    const char* args;
};

// Each peer is the list's plain statement (app/kalelijsten.h): the same rows in the same order
// with the same fields, the figures summed per row included.
const Lijst LIJSTEN[] = {
    {"Klanten", "klanten", "{}"},
    {"Producten", "producten_lijst", R"({"vip": {"van": "2025-01-01", "tot": "2025-12-31"}})"},
    {"Offertes", "offertes", "{}"},
    {"Orders", "orders", "{}"},
    {"Concepten", "concepten", "{}"},
    {"FacturenVanKlant", "facturen", R"({"klantId": 7})"},
    {"Bank", "bank", R"({"filter": "alle"})"},
    {"Uitgaven", "uitgaven", "{}"},
    {"Ingepland", "planningen", "{}"},
    {"PeppolOverzicht", "peppol_overzicht", "{}"},
    {"ReeksZoek", "reeks_zoek", R"({"van": "2024-01-01", "tot": "2024-12-31", "soorten": ["factuur", "credit"]})"},
};

const bool geregistreerd = [] {
    for (const auto& l : LIJSTEN) {
        // A constant of the program: the statement's text lives as long as the benchmark.
        const char* sql = kale_lijst(l.naam)->data();
        benchmark::RegisterBenchmark((std::string(l.naam) + "/opdracht").c_str(), opdracht, l.opdracht, l.args)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(l.naam) + "/kaal").c_str(), kaal, sql)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(l.naam) + "/verhouding").c_str(), verhouding, l.opdracht, l.args,
                                     sql)
            ->Unit(benchmark::kMillisecond);
    }
    // The due periods of every schedule, which the page asks at start: no list tab and no
    // plain statement of the same rows (each period is computed from its schedule), so timed alone.
    benchmark::RegisterBenchmark("AanDeBeurt/opdracht", opdracht, "planning_aan_de_beurt", "{}")
        ->Unit(benchmark::kMillisecond);
    // Of that, what it reads under the database lock, which the other calls at start wait for.
    benchmark::RegisterBenchmark("AanDeBeurt/slot", [](benchmark::State& st) {
        auto& a = administratie();
        std::size_t perioden = 0;
        for (auto _ : st) {
            auto slot = staat_vergrendelen(*a.staat);
            auto r = planning_beurten_lezen(a.staat->db);
            if (!slot || !r) {
                st.SkipWithError("planning_beurten_lezen");
                return;
            }
            perioden = 0;
            for (const auto& b : r->planningen) perioden += b.aantal;
            benchmark::DoNotOptimize(r);
        }
        st.counters["perioden"] = double(perioden);
    })->Unit(benchmark::kMillisecond);
    // The reminders the page asks at start: the whole list, and the count of those due as the
    // start question reads it under the database lock.
    benchmark::RegisterBenchmark("Herinneringen/opdracht", opdracht, "herinneringen", "{}")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Herinneringen/aanDeBeurt", [](benchmark::State& st) {
        auto& a = administratie();
        std::int64_t n = 0;
        for (auto _ : st) {
            auto slot = staat_vergrendelen(*a.staat);
            auto vandaag = slot ? vandaag_lezen(a.staat->db) : Uitkomst<std::int64_t>(fout(std::string("slot")));
            auto r = vandaag ? herinneringen_aan_de_beurt(a.staat->db, *vandaag) : Uitkomst<std::int64_t>(fout(vandaag.error()));
            if (!r) {
                st.SkipWithError(r.error().c_str());
                return;
            }
            n = *r;
        }
        st.counters["aanDeBeurt"] = double(n);
    })->Unit(benchmark::kMillisecond);
    // The same count as the first call after start asks it: on a connection just opened, whose
    // page cache is still empty (the system's file cache is warm from the runs before).
    benchmark::RegisterBenchmark("Herinneringen/aanDeBeurtEerste", [](benchmark::State& st) {
        auto& a = administratie();
        for (auto _ : st) {
            auto db = Db::openen(a.staat->pad);
            auto vandaag = db ? vandaag_lezen(*db) : Uitkomst<std::int64_t>(fout(db.error()));
            auto r = vandaag ? herinneringen_aan_de_beurt(*db, *vandaag) : Uitkomst<std::int64_t>(fout(vandaag.error()));
            if (!r) {
                st.SkipWithError(r.error().c_str());
                return;
            }
            benchmark::DoNotOptimize(*r);
        }
    })->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
