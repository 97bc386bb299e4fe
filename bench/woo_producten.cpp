// The web shop's difference list for 10 000 linked products that keep stock, with 200 000
// lines on open orders, beside the bare reads it needs (the link rows with their own products,
// the stock view, one GROUP BY of the open order quantities): goal at most 2x and under
// 300 ms.
#include <benchmark/benchmark.h>

#include <unordered_map>

#include "db/staat.h"
#include "hulp.h"
#include "woo/winkel.h"
#include "woo/winkelproducten.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

// Also the expected row count in the bare reads, so the data and that check change together.
constexpr int PRODUCTEN = 10000;
// Lines go four to an order, so this makes 50 000 orders, and 200 000 / 10 000 gives every product
// 20 lines. Keep it a multiple of 4, or the last lines would point to an order that is not made.
constexpr int REGELS = 200000;

struct Omgeving {
    bench_hulp::NieuweDatabase d{"woo-producten"};
    WooWinkel winkel;
    Omgeving() {
        Db& db = d.db;
        // The C++ text "10000". Inside the SQL strings below, n is the row counter instead; only
        // the n joined on with + is this one.
        const std::string n = std::to_string(PRODUCTEN);
        zeker(db.exec("PRAGMA foreign_keys = ON; BEGIN; DELETE FROM company;"));
        zeker(db.exec(bench_hulp::rijen_sql(db, "company", 1, "CompanyID, CompanyName", "n, 'Bedrijf ' || n")));
        // Own prices run from 10 to 16 without tax and the shop's from 12.10 to 14.10, so some
        // agree and others differ. Product 21 costs 10, or 12.10 with 21 percent tax, the same as
        // in the shop; product 1 costs 11, or 13.31, against 13.10 there.
        zeker(db.exec(bench_hulp::rijen_sql(db, "producten", PRODUCTEN,
                                            "ProductID, ProductCode, Omschrijving, PrijsExclBTW, BtwPercentage, "
                                            "VoorraadBijhouden",
                                            "n, 'P' || n, 'Product ' || n, 10 + n % 7, 21, 1")));
        // A stock count per product, so the stock view has something to add up.
        zeker(db.exec(bench_hulp::rijen_sql(db, "voorraadmutaties", PRODUCTEN,
                                            "ProductID, Datum, Soort, Hoeveelheid, VerkochtBij, Opmerking, Door",
                                            "n, '2025-01-01 00:00:00', 'telling', 20 + n % 5, 0, '', 'Piet'")));
        zeker(db.exec("INSERT INTO woowinkels (ID, CompanyID, Url, SleutelID) VALUES (1, 1, 'https://een.example', "
                      "lower(hex(randomblob(16))));"
                      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " + n +
                      ") INSERT INTO wooproducten (WinkelID, WooID, Soort, ProductID, SKU, Naam, Status, Prijs, "
                      "BtwStatus, VoorraadBeheer, Voorraad, OpgehaaldOp) SELECT 1, n, 'simple', n, 'P' || n, "
                      "'Product ' || n, 'publish', 12.1 + n % 3, 'taxable', 1, 18, '2026-01-01 10:00:00' FROM r;"
                      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                      std::to_string(REGELS / 4) +
                      ") INSERT INTO woobestellingen (ID, WinkelID, WooID, Nummer, Status, Datum, OpgehaaldOp) SELECT "
                      "n, 1, n, n, CASE n % 4 WHEN 0 THEN 'completed' WHEN 1 THEN 'processing' WHEN 2 THEN 'on-hold' "
                      "ELSE 'cancelled' END, '2025-06-01 10:00:00', '2026-01-01 10:00:00' FROM r;"
                      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                      std::to_string(REGELS) +
                      ") INSERT INTO woobestelregels (BestellingID, Volgorde, Soort, WooProductID, Aantal) SELECT "
                      "1 + (n - 1) / 4, n % 4, 'product', 1 + n % " + n + ", 1 + n % 2 FROM r;"
                      "COMMIT; ANALYZE;"));
        // Loaded last, because the shop row has to exist first.
        winkel = zeker(woo_winkel_laden(db, 1));
    }
};

// Built on the first call and shared by both benchmarks. They call it before their loop, where the
// timer is not yet running.
Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_WooVerschillen10k(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto v = woo_verschillen(o.d.db, o.winkel);
        // An empty list counts as a failure, since this data is made to differ; a fast run that
        // found nothing would otherwise pass for a good time.
        if (!v || v->empty()) {
            st.SkipWithError(v ? "no differences" : v.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(*v);
    }
}
BENCHMARK(BM_WooVerschillen10k)->Unit(benchmark::kMillisecond);

void BM_PeerKaleLeesacties(benchmark::State& st) {
    auto& o = omgeving();
    Db& db = o.d.db;
    for (auto _ : st) {
        std::size_t n = 0;
        auto l = zeker(db.prepare(
            "SELECT w.ID, w.WooID, w.WooOuderID, w.Soort, w.SKU, w.Naam, w.Status, w.Prijs, w.BtwStatus, w.BtwKlasse, "
            "w.VoorraadBeheer, w.Voorraad, p.ProductID, p.ProductCode, p.Omschrijving, p.PrijsExclBTW, p.PrijsInclBTW, "
            "p.VoorraadBijhouden FROM wooproducten w LEFT JOIN producten p ON p.ProductID = w.ProductID WHERE "
            "w.WinkelID = 1"));
        while (zeker(l.stap())) {
            // The 18 matches the columns in the SELECT; a column added there needs this bound
            // raised, or it goes unread.
            for (int c = 0; c < 18; ++c) benchmark::DoNotOptimize(l.tekst_zicht(c));
            ++n;
        }
        std::unordered_map<std::int64_t, double> voorraad, open;
        auto v = zeker(db.prepare("SELECT ProductID, Voorraad FROM productvoorraad"));
        while (zeker(v.stap())) voorraad[v.geheel(0)] = v.getal(1);
        // GROUP BY 1 groups on the first result column, the shop's product number. The status list
        // leaves out the cancelled orders, every fourth one.
        auto g = zeker(db.prepare(
            "SELECT r.WooProductID, SUM(r.Aantal) FROM woobestelregels r JOIN woobestellingen b ON b.ID = "
            "r.BestellingID WHERE b.WinkelID = 1 AND b.CardsHandle IS NULL AND b.Afgehandeld = 0 AND b.Status IN "
            "('processing', 'on-hold', 'completed') AND r.Soort = 'product' GROUP BY 1"));
        while (zeker(g.stap())) open[g.geheel(0)] = g.getal(1);
        if (n != PRODUCTEN || voorraad.size() != PRODUCTEN) {
            st.SkipWithError("not every product read");
            return;
        }
        benchmark::DoNotOptimize(open);
    }
}
BENCHMARK(BM_PeerKaleLeesacties)->Unit(benchmark::kMillisecond);

}  // namespace
