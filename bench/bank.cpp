// Speed of payments and of the bank store, each against a peer in the same process:
//   - banktransacties_opslaan of 10 000 bookings into a table of 200 000 rows, against the
//     plain prepared insert of the same bookings in one transaction (what any store must pay);
//     the bookings span the stored rows' whole date range, so the window query reads them all;
//   - betaling_registreren on an invoice among 200 000 documents (1 000 customers, one
//     payment each), against reading factuurstand for one customer. Registering commits, so
//     its real time includes the file system's flush; the CPU time is the work itself.
// Each store run is rolled back afterwards (outside the timing), so every run meets 200 000 rows.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank/transacties.h"
#include "betalingen/betalingen.h"
#include "db/hulp.h"
#include "hulp.h"
#include "kern/kalender.h"
#include "overname/nieuw.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

using namespace bench_hulp;

constexpr int DOCUMENTEN = 200000, KLANTEN = 1000, BOEKINGEN = 200000, NIEUW = 10000, DAGEN = 730;

Db& database() {
    static Werkmap werkmap("bank");
    static Db db = [] {
        const fs::path& map = werkmap.map;
        std::string pad = (map / "bank.sqlite").string();
        zeker(database_nieuw_maken(pad));
        Db d = zeker(Db::openen(pad));
        zeker(d.exec("PRAGMA foreign_keys = OFF"));
        Transactie t(d);
        zeker(d.exec(kaarten_sql(d, DOCUMENTEN,
                                 "CardsHandle, MasterID, KlantID, CompanyID, CardType, CardStatus, CardID, "
                                 "FullCardID, CardDatum, TotaalBedragInclBTW",
                                 "n, n, 1 + n % 1000, 1, 0, 0, n, 'F-' || n, '2024-05-01', 100.0")));
        zeker(d.exec("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan) "
                     "SELECT CardsHandle, 10, 'Bank', '2024-05-02' FROM cards"));
        zeker(d.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " + std::to_string(BOEKINGEN) +
                     ") INSERT INTO banktransacties (Referentie, Rekening, Datum, Bedrag, Iban) "
                     "SELECT 'OUD-' || n, 'NL0' || (n % 3) || 'EIGEN', date('2023-01-01', '+' || (n % " +
                     std::to_string(DAGEN) + ") || ' days'), (n % 5000) / 100.0, 'NL' || (n % 997) || 'TEGEN' FROM r"));
        zeker(t.commit());
        zeker(d.exec("ANALYZE"));
        return d;
    }();
    return db;
}

// The day `dag` days after 2023-01-01, as the store's SQL above writes it.
std::string fmt_datum(int dag) {
    auto d = datum_van_dagen(dagen_sinds_1970(2023, 1, 1) + dag);
    return fmt::format("{:04}-{:02}-{:02}", d.jaar, d.maand, d.dag);
}

// New bookings over the same accounts and dates; about one in twenty is a stored booking
// under a new reference.
const std::vector<BankTransactie>& nieuwe_boekingen() {
    static const std::vector<BankTransactie> lijst = [] {
        std::vector<BankTransactie> l;
        for (int i = 0; i < NIEUW; ++i) {
            int n = (i * 20 + 1) % BOEKINGEN;
            BankTransactie t;
            t.referentie = "PT-" + std::to_string(i);
            t.rekening = "NL0" + std::to_string(n % 3) + "EIGEN";
            int dag = n % DAGEN;
            t.datum = fmt_datum(dag);
            t.bedrag = (i % 20 == 0) ? (n % 5000) / 100.0 : 1000 + i / 100.0;
            t.iban = "NL" + std::to_string(n % 997) + "TEGEN";
            l.push_back(std::move(t));
        }
        return l;
    }();
    return lijst;
}

}  // namespace

static void BankOpslaan(benchmark::State& st) {
    Db& db = database();
    const auto& lijst = nieuwe_boekingen();
    for (auto _ : st) {
        st.PauseTiming();
        auto buiten = std::make_unique<Transactie>(db);  // the store's own becomes a savepoint
        st.ResumeTiming();
        auto u = zeker(banktransacties_opslaan(db, lijst));
        st.PauseTiming();
        if (u.nieuw + u.al + u.dubbel != NIEUW || u.dubbel == 0) throw std::runtime_error("unexpected counts");
        st.counters["dubbel"] = static_cast<double>(u.dubbel);
        buiten.reset();  // rolled back
        st.ResumeTiming();
    }
}

static void BankKaalInvoegen(benchmark::State& st) {
    Db& db = database();
    const auto& lijst = nieuwe_boekingen();
    for (auto _ : st) {
        st.PauseTiming();
        auto buiten = std::make_unique<Transactie>(db);
        st.ResumeTiming();
        Transactie t(db);
        auto ins = zeker(db.prepare("INSERT INTO banktransacties (Referentie, Rekening, Datum, Bedrag, Valuta, Naam, Iban, "
                                    "Bic, Omschrijving, OpgehaaldOp) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                                    "datetime('now', 'localtime'))"));
        for (const auto& b : lijst) {
            ins.opnieuw().binden(b.referentie, b.rekening, b.datum, b.bedrag, b.valuta, b.naam, b.iban, b.bic, b.omschrijving);
            zeker(ins.uitvoeren());
        }
        zeker(t.commit());
        st.PauseTiming();
        buiten.reset();
        st.ResumeTiming();
    }
}

static void BetalingRegistreren(benchmark::State& st) {
    Db& db = database();
    // A cent on another invoice each time, so that no invoice collects payments across runs.
    Json args = {{"cardsHandle", 0}, {"bedrag", 0.01}, {"datum", "2024-06-01"}, {"via", "Bank"}};
    std::int64_t handle = 0;
    for (auto _ : st) {
        args["cardsHandle"] = 1 + (handle++ * 7919) % DOCUMENTEN;
        benchmark::DoNotOptimize(zeker(betaling_registreren(db, args)));
    }
}

static void FactuurstandKlant(benchmark::State& st) {
    Db& db = database();
    for (auto _ : st) {
        auto s = zeker(db.prepare("SELECT SUM(Openstaand), COUNT(*) FROM factuurstand WHERE KlantID = ?1"));
        s.bind(1, std::int64_t{1 + 777 % KLANTEN});  // 200 invoices
        benchmark::DoNotOptimize(zeker(s.stap()));
        benchmark::DoNotOptimize(s.getal(0));
    }
}

BENCHMARK(BankOpslaan)->Unit(benchmark::kMillisecond);
BENCHMARK(BankKaalInvoegen)->Unit(benchmark::kMillisecond);
BENCHMARK(BetalingRegistreren)->Unit(benchmark::kMicrosecond);
BENCHMARK(FactuurstandKlant)->Unit(benchmark::kMicrosecond);
