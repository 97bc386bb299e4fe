// Speed of the payment links, each against a peer in the same process, on a database of 20 000
// invoices with 2 500 open links:
//   - betaallink_maken for an invoice whose link still fits (run before every document preview):
//     no request may be made (the Mollie address points at a closed port, so a request would
//     fail the run), against the `betalingen` overview of the same invoice; goal under 5 ms;
//   - the database step of one listing page of the refresh: 250 of Mollie's payment-link objects
//     written under the state lock, against reading the same 250 rows; goal under 50 ms per page
//     (2 500 links take at most 10 pages).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "betalingen/betalingen.h"
#include "betalingen/mollie.h"
#include "betalingen/mollie_intern.h"
#include "db/hulp.h"
#include "hulp.h"
#include "overname/nieuw.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

using namespace bench_hulp;

constexpr int DOCUMENTEN = 20000, LINKS = 2500, PAGINA = 250;

DatabaseStaat& staat() {
    static Werkmap werkmap("mollie");
    static DatabaseStaat s = [] {
        ::setenv("VELDORIX_MOLLIE_API", "http://127.0.0.1:1/v2", 1);
        std::string pad = (werkmap.map / "mollie.sqlite").string();
        zeker(database_nieuw_maken(pad));
        Db d = zeker(Db::openen(pad));
        zeker(d.exec("PRAGMA foreign_keys = OFF"));
        zeker(mollie_tabel(d));
        Transactie t(d);
        zeker(d.exec(kaarten_sql(d, DOCUMENTEN,
                                 "CardsHandle, MasterID, KlantID, CompanyID, CardType, CardStatus, CardID, "
                                 "FullCardID, CardDatum, TotaalBedragInclBTW, Valuta",
                                 "n, n, 1, 1, 0, 0, n, 'F-' || n, '2024-05-01', 121.0, 'EUR'")));
        zeker(d.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                     std::to_string(LINKS) +
                     ") INSERT INTO betaallinks (CardsHandle, MollieID, Status, Link, Bedrag) SELECT n * 8, "
                     "'pl_' || n, 'open', 'https://paymentlink.mollie.com/payment/pl_' || n || '/', 121.0 FROM r"));
        zeker(d.exec("UPDATE mollie SET IsActief = 1"));
        zeker(t.commit());
        return DatabaseStaat{pad, std::move(d), {}, nullptr, {}};
    }();
    return s;
}

void BM_betaallink_maken_past(benchmark::State& st) {
    auto& s = staat();
    for (auto _ : st) {
        auto a = zeker(betaallink_maken(s, 800, true, false, Limieten{}, Sleutelbos{SleutelbosSoort::bestand}));
        if (a.antwoord.value("gemaakt", true)) throw std::runtime_error("a new link was made");
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_betaallink_maken_past)->Unit(benchmark::kMicrosecond);

void BM_peer_betalingen_overzicht(benchmark::State& st) {
    auto& s = staat();
    for (auto _ : st) {
        auto slot = zeker(staat_vergrendelen(s));
        benchmark::DoNotOptimize(zeker(betalingen(s.db, 800)));
    }
}
BENCHMARK(BM_peer_betalingen_overzicht)->Unit(benchmark::kMicrosecond);

// One page of 250 links (the 250 after the first, so each run writes the same rows again).
Json pagina() {
    Json lijst = Json::array();
    for (int i = 1; i <= PAGINA; ++i) {
        std::string id = "pl_" + std::to_string(i * 10);
        lijst.push_back(Json{{"resource", "payment-link"},
                             {"id", id},
                             {"description", "Factuur F-" + std::to_string(i)},
                             {"amount", {{"currency", "EUR"}, {"value", "121.00"}}},
                             {"archived", false},
                             {"createdAt", "2021-03-20T09:29:56.0Z"},
                             {"paidAt", nullptr},
                             {"expiresAt", "2999-01-01T00:00:00+00:00"},
                             {"_links", {{"paymentLink", {{"href", "https://paymentlink.mollie.com/payment/" + id}}}}}});
    }
    return Json{{"_embedded", {{"payment_links", lijst}}}};
}

void BM_verversen_pagina_onder_slot(benchmark::State& st) {
    auto& s = staat();
    const Json p = pagina();
    std::unordered_map<std::string, std::int64_t> links;
    for (int n = 1; n <= LINKS; ++n) links.emplace("pl_" + std::to_string(n), n * 8);
    for (auto _ : st) {
        std::set<std::string> gevonden;
        auto slot = zeker(staat_vergrendelen(s));
        if (zeker(mollie_pagina_lezen(s.db, p, links, gevonden)) != PAGINA) throw std::runtime_error("page not read");
    }
}
BENCHMARK(BM_verversen_pagina_onder_slot)->Unit(benchmark::kMillisecond);

void BM_peer_pagina_rijen_lezen(benchmark::State& st) {
    auto& s = staat();
    for (auto _ : st) {
        auto slot = zeker(staat_vergrendelen(s));
        auto q = zeker(s.db.prepare("SELECT * FROM betaallinks WHERE MollieID = ?1"));
        for (int i = 1; i <= PAGINA; ++i) {
            q.opnieuw();
            q.binden("pl_" + std::to_string(i * 10));
            benchmark::DoNotOptimize(zeker(q.stap()));
        }
    }
}
BENCHMARK(BM_peer_pagina_rijen_lezen)->Unit(benchmark::kMillisecond);

}  // namespace
