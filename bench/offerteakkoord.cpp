// akkoordlink_maken for an unchanged quote, asked before every quote preview, among 10 000
// quotes with three approval rows each. Goal: under 2 ms. The peer is one prepared read of
// the quote's row by its key: the floor of any handler that looks at the quote at all.
#include <benchmark/benchmark.h>

#include <memory>

#include "db/staat.h"
#include "hulp.h"
#include "termijnen/offerteakkoord.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

constexpr int AANTAL = 10'000;

struct Omgeving {
    bench_hulp::Werkmap werkmap{"offerteakkoord"};
    std::unique_ptr<DatabaseStaat> staat;
    Omgeving() {
        const std::string pad = (werkmap.map / "akkoord.sqlite").string();
        zeker(database_nieuw_maken(pad));
        Db db = zeker(Db::openen(pad));
        zeker(db.exec("BEGIN; INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Acme BV');"));
        zeker(db.exec(bench_hulp::kaarten_sql(db, AANTAL, "MasterID, CardType, CardStatus, KlantID, CardID, VervalDatum, "
                                                          "TotaalBedragInclBTW",
                                              "n, 1, 2, 1, n, '2027-03-01', 1210")));
        // An old declined row, a replaced one and the open one that matches.
        zeker(db.exec("INSERT INTO offerteakkoord (CardsHandle, Token, Sleutel, Bedrag, GeldigTot, Status, DateCreate, "
                      "KlantNaam, KlantOpmerking, KlantIP) "
                      "SELECT c.CardsHandle, lower(hex(randomblob(32))), lower(hex(randomblob(16))), b.bedrag, "
                      "'2027-03-01', b.status, '2027-01-01 10:00:00', '', '', '' FROM cards c, "
                      "(SELECT 1000 AS bedrag, 'afgewezen' AS status UNION ALL SELECT 1100, 'vervallen' "
                      " UNION ALL SELECT 1210, 'open') b ORDER BY c.CardsHandle, b.bedrag;"
                      "COMMIT; ANALYZE;"));
        staat.reset(new DatabaseStaat{pad, std::move(db), {}, nullptr, {}});
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_AkkoordlinkOngewijzigd(benchmark::State& st) {
    auto& o = omgeving();
    std::int64_t h = 0;
    for (auto _ : st) {
        auto r = akkoordlink_maken(*o.staat, 1 + (h++ * 7919) % AANTAL);
        if (!r || !r->antwoord["link"].is_string() || r->antwoord.contains("nieuw")) st.SkipWithError("link");
        benchmark::DoNotOptimize(r);
    }
}

void BM_Referentie_OfferteLezen(benchmark::State& st) {
    auto& o = omgeving();
    std::int64_t h = 0;
    for (auto _ : st) {
        auto s = zeker(o.staat->db.prepare("SELECT FullCardID, TotaalBedragInclBTW, VervalDatum FROM cards "
                                           "WHERE CardsHandle = ?1 AND CardType = 1"));
        s.bind(1, std::int64_t{1 + (h++ * 7919) % AANTAL});
        benchmark::DoNotOptimize(zeker(s.stap()));
    }
}

}  // namespace

BENCHMARK(BM_AkkoordlinkOngewijzigd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Referentie_OfferteLezen)->Unit(benchmark::kMicrosecond);
