// Opening and saving a document of 2 000 lines with 500 history rows, and the four document
// lists over 20 000 documents each. Goals: `factuur` under 100 ms, `factuur_opslaan` under
// 200 ms, each list under 300 ms. The peer of the document is `factuur_reken` on the same
// lines (the recalculation both must do at least once); the peer of a list is one plain scan
// of the same documents. No quote was converted here and the file is analysed: the drafts' list
// must keep within 2x the scan of the drafts (BM_ConceptenVerhouding).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "db/staat.h"
#include "hulp.h"
#include "kern/argumenten.h"
#include "kern/tabel.h"
#include "verkoop/factuur.h"
#include "verkoop/factuur_bewerk.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoop/factuur_opslaan.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

constexpr int REGELS = 2000, HISTORIE = 500, LIJST = 20000;

struct Omgeving {
    bench_hulp::Werkmap map{"verkoop"};
    std::unique_ptr<DatabaseStaat> staat;
    std::int64_t doc = 0;
    Json args;
    Aanroeper wie{"s1", "Bench"};
    Diensten diensten;  // no neighbours, as the sales module stands alone
    Omgeving() {
        const auto pad = (map.map / "v.sqlite").string();
        zeker(database_nieuw_maken(pad));
        Db db = zeker(Db::openen(pad));
        zeker(db.exec("PRAGMA foreign_keys = ON; INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Klant');"
                      "INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (2, 'Groot'), (3, 'Ander');"));
        doc = zeker(nieuw_document_maken(db, 1, 0, std::nullopt, "bench", "s1"))["cardsHandle"].get<std::int64_t>();
        Json regels = Json::array();
        for (int i = 0; i < REGELS; ++i)
            regels.push_back(Json{{"hoeveelheid", 1 + i % 7}, {"prijs", 9.95 + i}, {"pct", i % 3 == 0 ? 9 : 21},
                                  {"korting", i % 5}, {"omschrijving", "Regel " + std::to_string(i)}});
        args = Json{{"kop", {{"datum", "2026-03-01"}}}, {"regels", regels}};
        zeker(document_opslaan(db, doc, args, "bench"));
        zeker(db.uitvoeren(
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < ?2) INSERT INTO cardactionlog "
            "(CardsHandle, Category, EventDate, Omschrijving, Door, LoginUserID, ExtraInfo) SELECT ?1, 3, 45000 + n, "
            "'Gebeurtenis', 'bench', 0, '' FROM r",
            doc, HISTORIE));
        // The stored lines sent back as the editor does, every one recalculated.
        Json terug = Json::array();
        auto s = zeker(db.prepare("SELECT UniquePK FROM cardlines WHERE CardsHandle = ?1 ORDER BY SortOrder"));
        s.bind(1, doc);
        for (int i = 0; zeker(s.stap()); ++i) {
            Json r = regels[i];
            r["uniquePk"] = s.geheel(0);
            r["herrekenen"] = true;
            terug.push_back(r);
        }
        args["regels"] = terug;
        args["cardsHandle"] = doc;

        // The lists: 20 000 invoices of customer 2 and 20 000 documents of each other kind of
        // customer 3, two lines each.
        zeker(db.exec("BEGIN"));
        for (int soort : {0, 1, 3, 4})
            zeker(db.exec(bench_hulp::kaarten_sql(
                db, LIJST, "MasterID, CardType, CardStatus, KlantID, CardID, CardDatum, VervalDatum, TotaalBedragExclBTW, TotaalBedragInclBTW",
                std::to_string(soort * LIJST + 10) + " + n, " + std::to_string(soort) + ", " +
                    std::to_string(soort == 1 ? 2 : soort == 3 ? 8 : 0) +
                    (soort == 0 ? ", 2" : ", 3") + ", n, date('2020-01-01', '+' || (n % 2000) || ' days'), date('2020-02-01', '+' || (n % 2000) || ' days'), n, n * 1.21")));
        zeker(db.exec("INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, Hoeveelheid, TotaalPrijsExclBTW) "
                      "SELECT c.CardsHandle, v.n, 'x', 1, 1 FROM cards c, (SELECT 1 AS n UNION ALL SELECT 2) v WHERE "
                      "c.KlantID >= 2; COMMIT; ANALYZE;"));
        staat.reset(new DatabaseStaat{pad, std::move(db), {}, nullptr, {}});
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_FactuurOpenen(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) benchmark::DoNotOptimize(zeker(factuur_openen(o.staat->db, o.diensten, o.doc, true)));
}
BENCHMARK(BM_FactuurOpenen)->Unit(benchmark::kMillisecond);

void BM_FactuurOpslaan(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        st.PauseTiming();
        Json a = o.args;
        a["versie"] = document_versie(zeker(factuur_laden(o.staat->db, o.diensten, o.doc)));
        st.ResumeTiming();
        benchmark::DoNotOptimize(zeker(factuur_opslaan(*o.staat, o.diensten, o.wie, a)));
    }
}
BENCHMARK(BM_FactuurOpslaan)->Unit(benchmark::kMillisecond);

void BM_PeerFactuurReken(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) benchmark::DoNotOptimize(zeker(factuur_reken(o.staat->db, o.doc, o.args)));
}
BENCHMARK(BM_PeerFactuurReken)->Unit(benchmark::kMillisecond);

void BM_Facturen(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) benchmark::DoNotOptimize(zeker(facturen_lijst(o.staat->db, o.diensten, 2)));
}
BENCHMARK(BM_Facturen)->Unit(benchmark::kMillisecond);

void BM_Offertes(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) benchmark::DoNotOptimize(zeker(offertes_lijst(o.staat->db, static_cast<std::int32_t>(st.range(0)))));
}
BENCHMARK(BM_Offertes)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_Concepten(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) benchmark::DoNotOptimize(zeker(concepten_lijst(o.staat->db)));
}
BENCHMARK(BM_Concepten)->Unit(benchmark::kMillisecond);

constexpr const char* LIJST_SCAN =
    "SELECT CardsHandle, CardID, FullCardID, CardDatum, TotaalBedragInclBTW FROM cards WHERE CardType = ?1";

// The plain scan of one kind (1 the quotes, 3 the drafts).
void BM_PeerLijstScan(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st)
        benchmark::DoNotOptimize(zeker(tabel_opvragen_getal(o.staat->db, LIJST_SCAN, static_cast<std::int32_t>(st.range(0)))));
}
BENCHMARK(BM_PeerLijstScan)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The drafts' list and the plain scan of the drafts in turn, on this file where no quote was
// ever converted and the statistics say so: "x" is the list's time over the scan's.
void BM_ConceptenVerhouding(benchmark::State& st) {
    auto& o = omgeving();
    std::chrono::steady_clock::duration lijst{}, peer{};
    for (auto _ : st) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(zeker(concepten_lijst(o.staat->db)));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(zeker(tabel_opvragen_getal(o.staat->db, LIJST_SCAN, 3)));
        const auto t2 = std::chrono::steady_clock::now();
        lijst += t1 - t0;
        peer += t2 - t1;
    }
    st.counters["x"] = peer.count() > 0 ? double(lijst.count()) / double(peer.count()) : 0;
}
BENCHMARK(BM_ConceptenVerhouding)->Unit(benchmark::kMillisecond);

}  // namespace
