// "Alles factureren" of 200 web-shop orders (each linked to its customer, a product line and
// shipping, paid), under one hold of the database lock, beside making the same 200 invoices
// and payments directly through nieuw_document, document_opslaan and betaling_registreren with
// the lines ready-made: goal at most 1.5x and under 4 s (20 ms per order). Every run starts
// from a fresh copy of the same database file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "betalingen/betalingen.h"
#include "db/staat.h"
#include "hulp.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoop/factuur_opslaan.h"
#include "woo/factuurregels.h"
#include "woo/winkel.h"
#include "woo/woo.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

// Customers, orders and invoices run from 1 to this number, and order n belongs to customer n, so
// one loop counter can stand for both. The source data and both benchmarks take their size from
// it, which keeps the two sides comparable.
constexpr int ORDERS = 200;

// The database every run copies, made once.
struct Bron {
    bench_hulp::Werkmap werkmap{"woo-factureren"};
    // Built from werkmap, so it has to stay declared below it: members are initialised in the
    // order of their declaration.
    std::string pad = (werkmap.map / "bron.sqlite").string();
    Bron() {
        zeker(database_nieuw_maken(pad));
        Db db = zeker(Db::openen(pad));
        zeker(db.exec("PRAGMA foreign_keys = ON; BEGIN; DELETE FROM company;"));
        zeker(db.exec(bench_hulp::rijen_sql(db, "company", 1, "CompanyID, CompanyName", "n, 'Bedrijf ' || n")));
        // The payment term of 14 days agrees with the due date the direct benchmark writes:
        // 2025-01-01 plus 14 days is 2025-01-15.
        zeker(db.exec(bench_hulp::rijen_sql(db, "klanten", ORDERS, "KlantID, VolledigeNaam, IsAktieveKlant, BetalingsTermijn",
                                            "n, 'Klant ' || n, 1, 14")));
        // The amounts have to add up: a product line of 100 with 21 tax and shipping of 5 with
        // 1.05 tax give 105 + 22.05 = 127.05, the order's Totaal. Order n is dated n minutes after
        // midnight, so even order 200 (03:20) still falls on 2025-01-01, the date the direct
        // benchmark uses.
        zeker(db.exec("INSERT INTO woowinkels (ID, CompanyID, Url, SleutelID) VALUES (1, 1, 'https://een.example', "
                      "lower(hex(randomblob(16))));"
                      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                      std::to_string(ORDERS) +
                      ") INSERT INTO woobestellingen (ID, WinkelID, WooID, Nummer, Status, Datum, BetaaldOp, "
                      "Betaalwijze, PrijzenInclBtw, Totaal, TotaalBtw, Email, Voornaam, Achternaam, KlantID, "
                      "OpgehaaldOp) SELECT n, 1, n, n, 'processing', datetime('2025-01-01', '+' || n || ' minutes'), "
                      "datetime('2025-01-01', '+' || n || ' minutes'), 'iDEAL', 0, 127.05, 22.05, 'klant' || n || "
                      "'@voorbeeld.nl', 'Jan', 'Smit', n, '2026-01-01 10:00:00' FROM r;"
                      "INSERT INTO woobestelregels (BestellingID, Volgorde, Soort, Omschrijving, SKU, Aantal, Subtotaal, "
                      "SubtotaalBtw, TotaalExcl, Btw) SELECT ID, 1, 'product', 'Stoel', 'ST-1', 2, 100, 21, 100, 21 FROM "
                      "woobestellingen UNION ALL SELECT ID, 2, 'verzending', 'Post', '', 1, 5, 1.05, 5, 1.05 FROM "
                      "woobestellingen;"
                      "COMMIT; ANALYZE;"));
    }
};

// The first Kopie builds the source and later ones reuse its file. Both benchmarks make their
// Kopie while the timer is paused, so this building is not measured.
Bron& bron() {
    static Bron b;
    return b;
}

// A fresh copy of the source database behind a database state.
struct Kopie {
    bench_hulp::Werkmap werkmap{"woo-factureren-kopie"};
    // Declared after werkmap and so destroyed before it: the database state is gone before the
    // folder object is.
    std::unique_ptr<DatabaseStaat> staat;
    Kopie() {
        const std::string pad = (werkmap.map / "kopie.sqlite").string();
        std::filesystem::copy_file(bron().pad, pad);
        Db db = zeker(Db::openen(pad));
        // SQLite holds this setting per connection and not in the file, so the copy does not
        // inherit it from the source.
        zeker(db.exec("PRAGMA foreign_keys = ON"));
        staat.reset(new DatabaseStaat{pad, std::move(db), {}, nullptr, {}});
    }
};

void BM_WooAllesFactureren200(benchmark::State& st) {
    ArmRegister arms;
    registreer_woo(arms);
    Diensten diensten;
    diensten.sleutelbos = Sleutelbos{SleutelbosSoort::bestand};
    for (auto _ : st) {
        st.PauseTiming();
        auto k = std::make_unique<Kopie>();
        Json ids = Json::array();
        for (int i = 1; i <= ORDERS; ++i) ids.push_back(i);
        st.ResumeTiming();
        auto a = opdracht_uitvoeren(arms, diensten, *k->staat, Aanroeper{"s", "Piet"}, "woo_factureren", Json{{"ids", ids}});
        st.PauseTiming();
        // Checked with the timer paused. The size test comes first, so element 0 is read only when
        // there are 200 results; the payment of that first invoice is the one sampled.
        if (!a || (*a)["gemaakt"].size() != ORDERS || (*a)["gemaakt"][0]["betaling"]["ok"] != true) {
            st.SkipWithError(a ? (*a)["fouten"].dump().c_str() : a.error().c_str());
            return;
        }
        // The copy is destroyed before the timer resumes, which keeps the clean-up out of the
        // result. The timer must run again at the end of a round, because the next PauseTiming, or
        // the end of the loop, stops it.
        k.reset();
        st.ResumeTiming();
    }
}
// A fixed count, since each round needs a new copy of the database; otherwise the library would
// choose the number of rounds itself.
BENCHMARK(BM_WooAllesFactureren200)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same invoices and payments made directly, the lines already converted.
void BM_PeerDirectFactureren200(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        auto k = std::make_unique<Kopie>();
        Db& db = k->staat->db;
        const WooWinkel winkel = zeker(woo_winkel_laden(db, 1));
        // The order lines are converted here, before the timer resumes, so the timed part holds
        // only the making, saving and paying of invoices.
        std::vector<Json> bodies;
        for (int i = 1; i <= ORDERS; ++i)
            bodies.push_back(Json{{"kop",
                                   {{"datum", "2025-01-01"},
                                    {"vervaldatum", "2025-01-15"},
                                    {"ordernummer", std::to_string(i)},
                                    {"intro", ""},
                                    {"afsluit", ""},
                                    {"verlegd", false},
                                    {"regelsIncl", false}}},
                                  {"regels", zeker(woo_regels_naar_factuur(db, winkel, i, false))}});
        st.ResumeTiming();
        for (int i = 1; i <= ORDERS; ++i) {
            // Lives outside the inner block because saving and payment need the handle after the
            // transaction that created the document has been committed and closed.
            std::int64_t handle = 0;
            {
                Transactie t(db);
                Json d = zeker(nieuw_document(db, i, 0, std::int64_t{1}, "Piet"));
                handle = d["cardsHandle"].get<std::int64_t>();
                zeker(t.commit());
            }
            // Orders count from 1 and bodies from 0, so order 1 uses bodies[0].
            zeker(document_opslaan(db, handle, bodies[static_cast<std::size_t>(i - 1)], "Piet"));
            zeker(betaling_registreren(db, Json{{"cardsHandle", handle}, {"datum", "2025-01-01"}, {"via", "iDEAL"},
                                                {"bedrag", nullptr}}));
        }
        st.PauseTiming();
        k.reset();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_PeerDirectFactureren200)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
