// The web-shop link's own costs. The frame's way to the refusal of a missing argument of a
// web-shop opdracht (lock, lookup, schema check) beside one bare count over sqlite_master:
// goal at most 2x and under 0.2 ms. The log book of a shop with
// 200 000 rows (the newest 1000 as a table) beside a bare SELECT of those rows: goal at most
// 2x and under 20 ms. The settings of one company with its keys in the credential store's file
// beside a bare read of the shop row and one read of the store: goal at most 3x and under 10 ms.
// A fetch of 10 000 orders from a stand-in shop on 127.0.0.1: its peak memory above the idle
// program, goal at most 150 MB (the counter "piek_mb").
#include <benchmark/benchmark.h>

#include <malloc.h>
#ifdef VZ_MIMALLOC
#include <mimalloc.h>
#endif

#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include <httplib.h>

#include "db/staat.h"
#include "kern/tabel.h"
#include "hulp.h"
#include "platform/sleutelbos.h"
#include "woo/bestellingen.h"
#include "woo/instellingen.h"
#include "woo/ophalen.h"
#include "woo/winkel.h"
#include "woo/woo.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

// The credential store: the file store in each bench's own APPDATA.
const Sleutelbos BOS{SleutelbosSoort::bestand};

// A web-shop opdracht through the dispatcher frame, as the window asks it.
Uitkomst<Json> woo_vragen(DatabaseStaat& staat, std::string_view naam, const Json& args) {
    static const ArmRegister arms = [] {
        ArmRegister r;
        registreer_woo(r);
        return r;
    }();
    static const Diensten diensten = [] {
        Diensten d;
        d.sleutelbos = BOS;
        return d;
    }();
    return opdracht_uitvoeren(arms, diensten, staat, Aanroeper{"s", "Piet"}, naam, args);
}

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
        // The one argument check that ends before any handler.
        auto a = woo_vragen(*o.staat, "woo_bestelling", Json::object());
        if (a || a.error() != "id ontbreekt") {
            st.SkipWithError("the argument was not refused");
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
        auto a = woo_vragen(*o.staat, "woo_logboek", Json{{"bedrijf", 2}});
        if (!a || (*a)["rows"].size() != 1000) {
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
        zeker(db.exec("DELETE FROM company;"));
        zeker(db.exec(bench_hulp::rijen_sql(db, "company", 1, "CompanyID, CompanyName", "n, 'Bedrijf ' || n")));
        zeker(db.exec("INSERT INTO woowinkels (CompanyID, Url, SleutelID, Gecontroleerd) VALUES (1, "
                      "'https://een.example', lower(hex(randomblob(16))), '2026-01-01 10:00:00')"));
        auto s = zeker(db.prepare("SELECT SleutelID FROM woowinkels"));
        zeker(s.stap());
        doel = woo_sleutel_doel(s.tekst(0));
        zeker(sleutelbos_bewaren(BOS, doel, "ck_0123456789abcdef0123\ncs_fedcba9876543210fedc"));
    }
};

EenBedrijf& een_bedrijf() {
    static EenBedrijf e;
    return e;
}

void BM_WooInstellingen(benchmark::State& st) {
    auto& e = een_bedrijf();
    for (auto _ : st) {
        auto a = woo_instellingen_lezen(e.db, *woo_sleutels_voorlezen(e.db, BOS));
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
        benchmark::DoNotOptimize(zeker(sleutelbos_lezen(BOS, e.doel)));
    }
}
BENCHMARK(BM_PeerWinkelrijEnSleutelbos)->Unit(benchmark::kMicrosecond);

// The orders list of 5 000 orders ("alle"), beside a bare SELECT of the same rows and columns
// without the joins and computed columns: goal at most 2x and under 100 ms. One order's detail:
// goal under 20 ms.
void BM_WooBestellingen(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto a = woo_vragen(*o.staat, "woo_bestellingen", Json{{"bedrijf", 1}, {"filter", "alle"}});
        if (!a || (*a)["rijen"]["rows"].size() != BESTELLINGEN) {
            st.SkipWithError("the list failed");
            return;
        }
        benchmark::DoNotOptimize((*a));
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
        auto a = woo_vragen(*o.staat, "woo_bestelling", Json{{"id", 2500}});
        if (!a) {
            st.SkipWithError(a.error().c_str());
            return;
        }
        benchmark::DoNotOptimize((*a));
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
        // One customer search for the transaction's orders, as the fetch has.
        WooKlantZoeker zoeker(o.staat->db, w);
        for (const auto& b : rijen)
            if (auto r = woo_bestelling_opslaan(o.staat->db, w, b, &zoeker); !r) {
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

// ---- the memory of a fetch of 10 000 orders

// One order as WooCommerce's REST API v3 sends it, with the parts a real shop fills.
Json winkelbestelling(int n) {
    const std::string nr = std::to_string(n);
    Json adres = {{"first_name", "Jan"}, {"last_name", "Smit " + nr}, {"company", n % 4 ? "" : "Smit BV"},
                  {"address_1", "Dorpsstraat " + nr}, {"address_2", ""}, {"city", "Utrecht"}, {"state", ""},
                  {"postcode", "1234 AB"}, {"country", "NL"}};
    Json factuur = adres;
    factuur["email"] = "klant" + nr + "@voorbeeld.nl";
    factuur["phone"] = "030 123 45 67";
    Json regels = Json::array();
    for (int r = 1; r <= 2; ++r)
        regels.push_back({{"id", 10 * n + r}, {"name", "Stoel model " + std::to_string(r)}, {"product_id", 100 + r},
                          {"variation_id", 0}, {"quantity", r}, {"tax_class", ""}, {"subtotal", "50.00"},
                          {"subtotal_tax", "10.50"}, {"total", "50.00"}, {"total_tax", "10.50"}, {"sku", "ST-" + std::to_string(r)},
                          {"price", 50}, {"taxes", {{{"id", 1}, {"total", "10.5"}, {"subtotal", "10.5"}}}},
                          {"meta_data", Json::array()}});
    return {{"id", 100000 + n}, {"parent_id", 0}, {"number", nr}, {"order_key", "wc_order_" + nr}, {"created_via", "checkout"},
            {"version", "8.5.1"}, {"status", "processing"}, {"currency", "EUR"}, {"date_created", "2025-03-01T10:00:00"},
            {"date_created_gmt", "2025-03-01T09:00:00"}, {"date_modified", "2025-03-01T10:05:00"},
            {"date_modified_gmt", "2025-03-01T09:05:00"}, {"discount_total", "0.00"}, {"discount_tax", "0.00"},
            {"shipping_total", "5.00"}, {"shipping_tax", "1.05"}, {"cart_tax", "21.00"}, {"total", "127.05"},
            {"total_tax", "22.05"}, {"prices_include_tax", false}, {"customer_id", n % 3 ? n : 0},
            {"customer_note", ""}, {"billing", factuur}, {"shipping", adres}, {"payment_method", "ideal"},
            {"payment_method_title", "iDEAL"}, {"transaction_id", "tr_" + nr}, {"date_paid", "2025-03-01T10:01:00"},
            {"meta_data", {{{"id", 1}, {"key", "_billing_vat_number"}, {"value", ""}}}}, {"line_items", regels},
            {"tax_lines", {{{"id", 1}, {"rate_code", "NL-BTW-1"}, {"rate_id", 1}, {"label", "BTW"}, {"tax_total", "21.00"}}}},
            {"shipping_lines", {{{"id", 1}, {"method_title", "PostNL"}, {"method_id", "flat_rate"}, {"total", "5.00"},
                                 {"total_tax", "1.05"}, {"taxes", {{{"id", 1}, {"total", "1.05"}}}}}}},
            {"fee_lines", Json::array()}, {"coupon_lines", Json::array()}, {"refunds", Json::array()}};
}

// A stand-in shop that pages 10 000 orders, 100 a page, and one tax rate; the pages are made
// before the measurement, so they belong to the idle program.
struct Ophaalwinkel {
    static constexpr int AANTAL = 10000, PER_PAGINA = 100;
    httplib::Server server;
    std::thread draad;
    std::vector<std::string> paginas;
    int poort = 0;
    Ophaalwinkel() {
        for (int p = 0; p < AANTAL / PER_PAGINA; ++p) {
            Json pagina = Json::array();
            for (int i = 1; i <= PER_PAGINA; ++i) pagina.push_back(winkelbestelling(p * PER_PAGINA + i));
            paginas.push_back(pagina.dump());
        }
        const std::string totaal = std::to_string(paginas.size());
        server.Get("/wp-json/wc/v3/orders", [this, totaal](const httplib::Request& q, httplib::Response& r) {
            const std::size_t p = q.has_param("page") ? std::stoul(q.get_param_value("page")) : 1;
            r.set_header("X-WP-TotalPages", totaal);
            r.set_content(p >= 1 && p <= paginas.size() ? paginas[p - 1] : "[]", "application/json");
        });
        server.Get("/wp-json/wc/v3/taxes", [](const httplib::Request&, httplib::Response& r) {
            r.set_header("X-WP-TotalPages", "1");
            r.set_content(R"([{"id": 1, "country": "NL", "rate": "21.0000", "name": "BTW", "class": "standard", "order": 1}])",
                          "application/json");
        });
        poort = server.bind_to_any_port("127.0.0.1");
        draad = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Ophaalwinkel() {
        server.stop();
        draad.join();
    }
};

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:").
long status_kb(std::string_view veld) {
    std::ifstream f("/proc/self/status");
    for (std::string regel; std::getline(f, regel);)
        if (regel.starts_with(veld)) return std::stol(regel.substr(veld.size()));
    return -1;
}

// The company of een_bedrijf() with its shop at the stand-in. This changes the credential
// store's folder for the rest of the program, so it is the last benchmark that reads the store.
void BM_WooOphalen10kGeheugen(benchmark::State& st) {
    for (const char* n : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(n);
    static Ophaalwinkel winkel;
    static bench_hulp::Werkmap werkmap{"woo-ophalen"};
    static std::unique_ptr<DatabaseStaat> staat = [] {
        const std::string pad = (werkmap.map / "woo.sqlite").string();
        zeker(database_nieuw_maken(pad));
        Db db = zeker(Db::openen(pad));
        ::setenv("APPDATA", werkmap.map.c_str(), 1);
        zeker(db.exec("PRAGMA foreign_keys = ON; DELETE FROM company;"));
        zeker(db.exec(bench_hulp::rijen_sql(db, "company", 1, "CompanyID, CompanyName", "n, 'Bedrijf ' || n")));
        zeker(db.uitvoeren("INSERT INTO woowinkels (CompanyID, Url, SleutelID) VALUES (1, ?1, lower(hex(randomblob(16))))",
                           "http://127.0.0.1:" + std::to_string(winkel.poort)));
        auto s = zeker(db.prepare("SELECT SleutelID FROM woowinkels"));
        zeker(s.stap());
        zeker(sleutelbos_bewaren(BOS, woo_sleutel_doel(s.tekst(0)), "ck_0123456789abcdef0123\ncs_fedcba9876543210fedc"));
        return std::unique_ptr<DatabaseStaat>(new DatabaseStaat{pad, std::move(db), {}, nullptr, {}});
    }();
    double piek_mb = 0;
    for (auto _ : st) {
        st.PauseTiming();
        // The idle program: what it holds, without the free memory the allocator kept from
        // before; then the high-water mark starts again from here.
#ifdef VZ_MIMALLOC
        ::mi_collect(true);
#else
        ::malloc_trim(0);
#endif
        const long rust = status_kb("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";
        st.ResumeTiming();
        auto a = woo_vragen(*staat, "woo_ophalen", Json{{"bedrijf", 1}, {"alles", true}});
        if (!a || (*a)["opgehaald"] != Ophaalwinkel::AANTAL) {
            st.SkipWithError(a ? "not 10 000 orders" : a.error().c_str());
            return;
        }
        const long hoog = status_kb("VmHWM:");
        piek_mb = std::max(piek_mb, static_cast<double>(hoog - rust) / 1024.0);
    }
    st.counters["piek_mb"] = piek_mb;
}
BENCHMARK(BM_WooOphalen10kGeheugen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
