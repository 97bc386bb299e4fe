// The web-shop link's own costs. The table probe that runs before every "woo_" opdracht
// (lock, one query over the schema, the reply of a missing argument) beside one bare
// count over sqlite_master: goal at most 2x and under 0.2 ms. The log book of a shop with
// 200 000 rows (the newest 1000 as a table) beside a bare SELECT of those rows: goal at most
// 2x and under 20 ms. The settings of one company with its keys in the credential store's file
// beside a bare read of the shop row and one read of the store: goal at most 3x and under 10 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "db/staat.h"
#include "kern/tabel.h"
#include "hulp.h"
#include "opwaardering/woo_v32.h"
#include "platform/sleutelbos.h"
#include "woo/bestellingen.h"
#include "woo/instellingen.h"
#include "woo/ophalen.h"
#include "woo/winkel.h"
#include "woo/woo.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

constexpr int RIJEN = 200000;
constexpr int BESTELLINGEN = 5000;

struct Omgeving {
    bench_hulp::Werkmap werkmap{"woo"};
    std::unique_ptr<DatabaseStaat> staat;
    Omgeving() {
        const std::string pad = (werkmap.map / "woo.sqlite").string();
        zeker(database_nieuw_maken(pad));
        Db db = zeker(Db::openen(pad));
        zeker(db.exec("PRAGMA foreign_keys = ON; BEGIN; DELETE FROM company;"));
        zeker(db.exec(bench_hulp::rijen_sql(db, "company", 2, "CompanyID, CompanyName", "n, 'Bedrijf ' || n")));
        zeker(db.exec("INSERT INTO woowinkels (ID, CompanyID, Url, SleutelID) VALUES "
                      "(1, 1, 'https://een.example', lower(hex(randomblob(16)))), "
                      "(2, 2, 'https://twee.example', lower(hex(randomblob(16))));"));
        // Two shops' rows interleaved, so the newest of one are not simply the last of the table.
        zeker(db.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                      std::to_string(2 * RIJEN) +
                      ") INSERT INTO woologboek (WinkelID, Begin, Einde, Soort, Gelukt, Aantal, Samenvatting, Details, "
                      "Door) SELECT 1 + n % 2, '2026-01-01 10:00:00', '2026-01-01 10:00:05', 'bestellingen', 1, n, "
                      "'Bestellingen opgehaald: ' || n, '[\"Bestelling ' || n || ' nieuw\"]', 'Piet' FROM r;"
                      ";"));
        // 5 000 orders of shop 1, two lines each, for the orders list and one order's detail.
        zeker(db.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                      std::to_string(BESTELLINGEN) +
                      ") INSERT INTO woobestellingen (WinkelID, WooID, Nummer, Status, Datum, OpgehaaldOp, Totaal, "
                      "TotaalBtw, Email, Voornaam, Achternaam, Postcode, Plaats, Land) SELECT 1, n, n, CASE n % 3 WHEN 0 "
                      "THEN 'processing' WHEN 1 THEN 'completed' ELSE 'on-hold' END, datetime('2025-01-01', '+' || n || "
                      "' minutes'), '2026-01-01 10:00:00', 121, 21, 'klant' || n || '@voorbeeld.nl', 'Jan', 'Smit ' || "
                      "n, '1234AB', 'Utrecht', 'NL' FROM r;"
                      "INSERT INTO woobestelregels (BestellingID, Volgorde, Soort, Omschrijving, Subtotaal, TotaalExcl, "
                      "Btw) SELECT ID, 1, 'product', 'Stoel', 100, 100, 21 FROM woobestellingen UNION ALL SELECT ID, 2, "
                      "'verzending', 'Post', 5, 5, 1.05 FROM woobestellingen;"
                      "COMMIT; ANALYZE;"));
        staat.reset(new DatabaseStaat{pad, std::move(db), {}, nullptr, {}});
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_WooTabelproef(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        // The probe, then the one argument check that ends before any handler.
        auto a = woo_opdracht(*o.staat, "woo_bestelling", Json::object(), "Piet", "s", &woo_tabellen_v32);
        if (a || a.error() != "id ontbreekt") {
            st.SkipWithError("the probe did not pass");
            return;
        }
    }
}
BENCHMARK(BM_WooTabelproef)->Unit(benchmark::kMicrosecond);

void BM_PeerKaleSchematelling(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto s = zeker(o.staat->db.prepare(
            "SELECT count(*) FROM sqlite_master WHERE name IN ('woowinkels', 'woobestellingen', 'woobestelregels', "
            "'wooproducten', 'wooklanten', 'wootarieven', 'woologboek', 'woosettings', 'wooorders', 'wooorderlines', "
            "'wooorderfees', 'woocustomers', 'wooproducts', 'wootaxrates')"));
        benchmark::DoNotOptimize(zeker(s.stap()));
        benchmark::DoNotOptimize(s.geheel(0));
    }
}
BENCHMARK(BM_PeerKaleSchematelling)->Unit(benchmark::kMicrosecond);

void BM_WooLogboek200k(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto a = woo_opdracht(*o.staat, "woo_logboek", Json{{"bedrijf", 2}}, "Piet", "s", &woo_tabellen_v32);
        if (!a || a->antwoord["rows"].size() != 1000) {
            st.SkipWithError(a ? "not 1000 rows" : a.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_WooLogboek200k)->Unit(benchmark::kMillisecond);

void BM_PeerKaleSelect1000(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto s = zeker(o.staat->db.prepare(
            "SELECT ID, Begin, Einde, Soort, Gelukt, Aantal, Samenvatting, Details, Door FROM woologboek WHERE "
            "WinkelID = ?1 ORDER BY ID DESC LIMIT 1000"));
        s.bind(1, std::int64_t{2});
        std::size_t n = 0;
        while (zeker(s.stap())) {
            for (int c = 0; c < 9; ++c) benchmark::DoNotOptimize(s.tekst_zicht(c));
            ++n;
        }
        if (n != 1000) {
            st.SkipWithError("not 1000 rows");
            return;
        }
    }
}
BENCHMARK(BM_PeerKaleSelect1000)->Unit(benchmark::kMillisecond);

// One company with its shop; the keys in the credential store's file in a folder of its own.
struct EenBedrijf {
    bench_hulp::Werkmap werkmap{"woo-instellingen"};
    Db db;
    std::string doel;
    EenBedrijf() : db([&] {
        const std::string pad = (werkmap.map / "woo.sqlite").string();
        zeker(database_nieuw_maken(pad));
        return zeker(Db::openen(pad));
    }()) {
        ::setenv("APPDATA", werkmap.map.c_str(), 1);
        sleutelbos_soort_zetten(SleutelbosSoort::bestand);
        zeker(db.exec("DELETE FROM company;"));
        zeker(db.exec(bench_hulp::rijen_sql(db, "company", 1, "CompanyID, CompanyName", "n, 'Bedrijf ' || n")));
        zeker(db.exec("INSERT INTO woowinkels (CompanyID, Url, SleutelID, Gecontroleerd) VALUES (1, "
                      "'https://een.example', lower(hex(randomblob(16))), '2026-01-01 10:00:00')"));
        auto s = zeker(db.prepare("SELECT SleutelID FROM woowinkels"));
        zeker(s.stap());
        doel = woo_sleutel_doel(s.tekst(0));
        zeker(sleutelbos_bewaren(doel, "ck_0123456789abcdef0123\ncs_fedcba9876543210fedc"));
    }
};

EenBedrijf& een_bedrijf() {
    static EenBedrijf e;
    return e;
}

void BM_WooInstellingen(benchmark::State& st) {
    auto& e = een_bedrijf();
    for (auto _ : st) {
        auto a = woo_instellingen_lezen(e.db);
        if (!a || (*a)["ingesteld"] != true) {
            st.SkipWithError(a ? "not ready" : a.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_WooInstellingen)->Unit(benchmark::kMicrosecond);

void BM_PeerWinkelrijEnSleutelbos(benchmark::State& st) {
    auto& e = een_bedrijf();
    for (auto _ : st) {
        auto s = zeker(e.db.prepare("SELECT * FROM woowinkels WHERE CompanyID = ?1"));
        s.bind(1, std::int64_t{1});
        if (!zeker(s.stap())) {
            st.SkipWithError("no shop row");
            return;
        }
        for (int c = 0; c < s.kolommen(); ++c) benchmark::DoNotOptimize(s.tekst_zicht(c));
        benchmark::DoNotOptimize(zeker(sleutelbos_lezen(e.doel)));
    }
}
BENCHMARK(BM_PeerWinkelrijEnSleutelbos)->Unit(benchmark::kMicrosecond);

// The orders list of 5 000 orders ("alle"), beside a bare SELECT of the same rows and columns
// without the joins and computed columns: goal at most 2x and under 100 ms. One order's detail:
// goal under 20 ms.
void BM_WooBestellingen(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto a = woo_opdracht(*o.staat, "woo_bestellingen", Json{{"bedrijf", 1}, {"filter", "alle"}}, "Piet", "s",
                              &woo_tabellen_v32);
        if (!a || a->antwoord["rijen"]["rows"].size() != BESTELLINGEN) {
            st.SkipWithError("the list failed");
            return;
        }
        benchmark::DoNotOptimize(a->antwoord);
    }
}
BENCHMARK(BM_WooBestellingen)->Unit(benchmark::kMillisecond);

void BM_PeerKaleBestellingen(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto t = zeker(tabel_opvragen_id(
            o.staat->db,
            "SELECT ID, Nummer, Datum, Status, Valuta, Totaal, TotaalBtw, BetaaldOp, Betaalwijze, Email, Bedrijf, "
            "Plaats, Land, KlantID, Voornaam, CardsHandle, Achternaam, Postcode, Afgehandeld, Status, KlantID, WooID "
            "FROM woobestellingen WHERE WinkelID = ?1 ORDER BY Datum DESC, WooID DESC LIMIT 5000",
            1));
        Json uit = {{"columns", std::move(t.columns)}, {"rows", std::move(t.rows)}};
        benchmark::DoNotOptimize(uit);
    }
}
BENCHMARK(BM_PeerKaleBestellingen)->Unit(benchmark::kMillisecond);

void BM_WooBestelling(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto a = woo_opdracht(*o.staat, "woo_bestelling", Json{{"id", 2500}}, "Piet", "s", &woo_tabellen_v32);
        if (!a) {
            st.SkipWithError(a.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(a->antwoord);
    }
}
BENCHMARK(BM_WooBestelling)->Unit(benchmark::kMicrosecond);

// The write transaction of a fetch of 10 000 orders (one line each, converted beforehand as the
// fetch does page by page) beside a bare prepared insert of the same order and line rows in one
// transaction: goal at most 3x and under 2 s. Both roll back, so every round starts alike.
std::vector<WooBestellingRij>& tienduizend() {
    static std::vector<WooBestellingRij> rijen = [] {
        std::vector<WooBestellingRij> v;
        for (int n = 1; n <= 10000; ++n) {
            Json o = {{"id", 100000 + n}, {"number", std::to_string(n)}, {"status", "processing"},
                      {"date_created", "2025-03-01T10:00:00"}, {"total", "121.00"}, {"total_tax", "21.00"},
                      {"billing", {{"first_name", "Jan"}, {"last_name", "Smit"}, {"email", "k" + std::to_string(n) + "@x.nl"},
                                   {"postcode", "1234 AB"}}},
                      {"line_items", {{{"id", n}, {"name", "Stoel"}, {"quantity", 1}, {"total", "100"}, {"total_tax", "21"}}}}};
            v.push_back(woo_bestelling_lezen(o));
        }
        return v;
    }();
    return rijen;
}

void BM_WooOphaalSchrijven(benchmark::State& st) {
    auto& o = omgeving();
    auto& rijen = tienduizend();
    WooWinkel w;
    w.id = 1;
    for (auto _ : st) {
        Transactie tx(o.staat->db);
        for (const auto& b : rijen)
            if (auto r = woo_bestelling_opslaan(o.staat->db, w, b); !r) {
                st.SkipWithError(r.error().c_str());
                return;
            }
        tx.rollback();
    }
}
BENCHMARK(BM_WooOphaalSchrijven)->Unit(benchmark::kMillisecond);

void BM_PeerKaleInvoeging(benchmark::State& st) {
    auto& o = omgeving();
    auto& rijen = tienduizend();
    Db& db = o.staat->db;
    for (auto _ : st) {
        Transactie tx(db);
        auto b = zeker(db.prepare(
            "INSERT INTO woobestellingen (WinkelID, WooID, Nummer, Status, Valuta, Datum, Totaal, TotaalBtw, Email, "
            "Voornaam, Achternaam, Postcode, OpgehaaldOp) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"));
        auto l = zeker(db.prepare(
            "INSERT INTO woobestelregels (BestellingID, Volgorde, Soort, Omschrijving, Aantal, TotaalExcl, Btw) "
            "VALUES (?1, 1, ?2, ?3, ?4, ?5, ?6)"));
        for (const auto& r : rijen) {
            b.opnieuw().binden(r.woo_id, r.nummer, r.status, r.valuta, r.datum, r.totaal, r.totaal_btw, r.email,
                               r.voornaam, r.achternaam, r.postcode, r.datum);
            zeker(b.uitvoeren());
            const auto& g = r.regels[0];
            l.opnieuw().binden(db.laatste_id(), g.soort, g.omschrijving, g.aantal, g.totaal, g.btw);
            zeker(l.uitvoeren());
        }
        tx.rollback();
    }
}
BENCHMARK(BM_PeerKaleInvoeging)->Unit(benchmark::kMillisecond);

}  // namespace
