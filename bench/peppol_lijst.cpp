// The invoice list of one customer with 50 000 invoices and the Peppol columns (goal under
// 500 ms), every invoice sent once and every third one twice. Before timing, the query plan
// of the columns must look the newest sending up through the index peppolcards_card; a
// plan that scans `peppolcards` fails the benchmark. The peer is the same list with the
// neutral columns: the ratio is what the Peppol state of every row costs. Beside them the list's
// bare read: its plain statement (app/kalelijsten.h, the same rows and fields, the Peppol
// columns included), every row stepped and every column read; "x" is the list's call, its
// answer's text included, over that read, both in each round (goal at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/kalelijsten.h"
#include "hulp.h"
#include "kern/jsontekst.h"
#include "peppol/peppol_lijsten.h"
#include "verkoop/factuur.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

constexpr int FACTUREN = 50000;
// The customer of the plain statement.
constexpr int KLANT = 7;

struct Omgeving {
    bench_hulp::NieuweDatabase n{"peppol-lijst"};
    Db& db = n.db;
    std::string plan;
    Omgeving() {
        zeker(db.exec("BEGIN; INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (7, 'Groot');"));
        zeker(db.exec(bench_hulp::kaarten_sql(
            db, FACTUREN,
            "MasterID, CardType, CardStatus, KlantID, CardID, CardDatum, VervalDatum, TotaalBedragExclBTW, "
            "TotaalBedragInclBTW",
            "10 + n, 0, 2, 7, n, date('2020-01-01', '+' || (n % 2000) || ' days'), date('2020-02-01', '+' || "
            "(n % 2000) || ' days'), n, n * 1.21")));
        zeker(db.exec("INSERT INTO peppolcards (CardsHandle, InvoiceID, IsSendToBugTracker, DateCreate) SELECT "
                      "CardsHandle, 'a' || CardsHandle, 0, 46000 FROM cards WHERE KlantID = 7;"
                      "INSERT INTO peppolcards (CardsHandle, InvoiceID, IsSendToBugTracker, DateCreate) SELECT "
                      "CardsHandle, 'b' || CardsHandle, 0, 46001 FROM cards WHERE KlantID = 7 AND CardsHandle % 3 = 0;"
                      "INSERT INTO peppolinvoices (CompanyID, InvoiceID, InvoiceSender, InvoiceRecipient, "
                      "InvoiceDirection, InvoiceFolder, InvoiceCreated, InvoiceConfirmed, DetailedStatus) SELECT 1, "
                      "InvoiceID, 's', 'r', 'OUTGOING', CASE UniquePK % 3 WHEN 0 THEN 'SENT' WHEN 1 THEN 'FAILED' "
                      "ELSE 'OUTBOX' END, 46000, 0, '' FROM peppolcards; COMMIT; ANALYZE;"));
        auto s = zeker(db.prepare("EXPLAIN QUERY PLAN SELECT " + zeker(peppol_kolommen_sql(db)) + " FROM cards c"));
        while (zeker(s.stap())) plan += s.tekst(3) + "\n";
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_FacturenMetPeppol50k(benchmark::State& st) {
    auto& o = omgeving();
    if (o.plan.find("peppolcards_card") == std::string::npos || o.plan.find("SCAN pc") != std::string::npos) {
        st.SkipWithError(("the Peppol columns do not use peppolcards_card:\n" + o.plan).c_str());
        return;
    }
    Diensten d;
    d.factuur = std::make_shared<const FactuurBuren>(FactuurBuren{.termijnen_overzicht = {},
                                                                  .peppol_kolommen = peppol_kolommen_sql,
                                                                  .adres = {}});
    for (auto _ : st) benchmark::DoNotOptimize(zeker(facturen_lijst(o.db, d, KLANT)));
}
BENCHMARK(BM_FacturenMetPeppol50k)->Unit(benchmark::kMillisecond);

void BM_PeerFacturenZonderPeppol50k(benchmark::State& st) {
    auto& o = omgeving();
    const Diensten d;  // no Peppol module: the empty columns
    for (auto _ : st) benchmark::DoNotOptimize(zeker(facturen_lijst(o.db, d, KLANT)));
}
BENCHMARK(BM_PeerFacturenZonderPeppol50k)->Unit(benchmark::kMillisecond);

std::size_t kaal_lezen(Db& db) {
    auto s = zeker(db.prepare(std::string(*kale_lijst("FacturenVanKlant"))));
    std::size_t rijen = 0;
    while (zeker(s.stap())) {
        for (int c = 0; c < s.kolommen(); ++c) benchmark::DoNotOptimize(s.tekst_zicht(c));
        ++rijen;
    }
    return rijen;
}

void BM_KaalFacturenMetPeppol50k(benchmark::State& st) {
    auto& o = omgeving();
    std::size_t rijen = 0;
    for (auto _ : st) rijen = kaal_lezen(o.db);
    st.counters["rijen"] = double(rijen);
}
BENCHMARK(BM_KaalFacturenMetPeppol50k)->Unit(benchmark::kMillisecond);

void BM_VerhoudingFacturenMetPeppol50k(benchmark::State& st) {
    auto& o = omgeving();
    Diensten d;
    d.factuur = std::make_shared<const FactuurBuren>(FactuurBuren{.termijnen_overzicht = {},
                                                                  .peppol_kolommen = peppol_kolommen_sql,
                                                                  .adres = {}});
    using Klok = std::chrono::steady_clock;
    Klok::duration lijst{}, peer{};
    for (auto _ : st) {
        const auto t0 = Klok::now();
        auto r = zeker(facturen_lijst(o.db, d, KLANT));
        if (const auto* g = geschreven_json(r)) benchmark::DoNotOptimize(g->size());
        else benchmark::DoNotOptimize(json_schrijven(r));
        const auto t1 = Klok::now();
        benchmark::DoNotOptimize(kaal_lezen(o.db));
        lijst += t1 - t0;
        peer += Klok::now() - t1;
    }
    st.counters["x"] = peer.count() > 0 ? double(lijst.count()) / double(peer.count()) : 0;
}
BENCHMARK(BM_VerhoudingFacturenMetPeppol50k)->Unit(benchmark::kMillisecond);

}  // namespace
