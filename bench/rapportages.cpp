// Speed of the dashboard and the reports over 100 000 documents (95 000 invoices), 90 000
// payments and 500 000 lines. Goals: the dashboard of a year 300 ms, rapport_omzet,
// rapport_klanten and rapport_winst 200 ms each, rapport_producten 500 ms. The peer is one
// bare scan of the invoice state (factuurstand) with the year's sums: the dashboard should
// stay within 3 times it, each report within 2 times.
#include <benchmark/benchmark.h>

#include <string>

#include "hulp.h"
#include "rapportages/btw.h"
#include "rapportages/dashboard.h"
#include "rapportages/rapportages.h"

using namespace vz;
using namespace vz::bench_hulp;

namespace {

constexpr int DOCUMENTEN = 100000, BETALINGEN = 90000, REGELS = 500000, KLANTEN = 2000, PRODUCTEN = 1000;

Db& database() {
    static NieuweDatabase n("rapportages");
    static bool klaar = [] {
        Db& d = n.db;
        zeker(d.exec("PRAGMA foreign_keys = OFF"));
        Transactie t(d);
        zeker(d.exec("DELETE FROM company"));
        zeker(d.exec(rijen_sql(d, "company", 2, "CompanyID, CompanyName", "n, 'Bedrijf ' || n")));
        zeker(d.exec(rijen_sql(d, "klanten", KLANTEN, "KlantID, Bedrijfsnaam, VolledigeNaam",
                               "n, CASE WHEN n % 4 = 0 THEN '' ELSE 'Relatie ' || n END, 'Persoon ' || n")));
        zeker(d.exec(rijen_sql(d, "producten", PRODUCTEN, "ProductID, ProductCode, Omschrijving",
                               "n, 'P' || n, 'Product ' || n")));
        // Three years of documents, numbered in date order as they are made; one in twenty is a
        // quote, one in fifty a credit note. Five lines each, saved with their document.
        zeker(d.exec(kaarten_sql(
            d, DOCUMENTEN,
            "CardsHandle, MasterID, KlantID, CompanyID, CardType, CardStatus, CardID, FullCardID, CardDatum, "
            "VervalDatum, TotaalBedragExclBTW, TotaalBedragInclBTW",
            "n, n, 1 + n % " + std::to_string(KLANTEN) +
                ", 1 + n % 2, CASE WHEN n % 20 = 0 THEN 1 ELSE 0 END, CASE WHEN n % 50 = 0 THEN 4 ELSE 0 END, n, "
                "'F' || n, date('2022-01-01', '+' || ((n - 1) * 1095 / " + std::to_string(DOCUMENTEN) +
                ") || ' days'), date('2022-01-31', '+' || ((n - 1) * 1095 / " + std::to_string(DOCUMENTEN) +
                ") || ' days'), CASE WHEN n % 50 = 0 THEN -1 ELSE 1 END * (50 + n % 977), CASE WHEN n % 50 = 0 THEN -1 "
                "ELSE 1 END * (50 + n % 977) * 1.21")));
        zeker(d.exec(rijen_sql(d, "cardpayments", BETALINGEN, "CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan",
                               "n, (50 + n % 977) * 1.21, 'Bank', date('2022-02-01', '+' || (n % 1095) || ' days')")));
        zeker(d.exec(rijen_sql(d, "cardlines", REGELS,
                               "CardsHandle, SortOrder, ProductID, Hoeveelheid, TotaalPrijsExclBTW, KostPrijsExclBTW",
                               "1 + (n - 1) / " + std::to_string(REGELS / DOCUMENTEN) + ", n, CASE WHEN n % 7 = 0 THEN NULL ELSE 1 + n % " +
                                   std::to_string(PRODUCTEN) + " END, 1 + n % 3, 10 + n % 90, 5")));
        zeker(d.exec(rijen_sql(d, "uitgaven", 10000, "ID, CompanyID, Datum",
                               "n, 1 + n % 2, date('2022-01-01', '+' || ((n - 1) * 1095 / 10000) || ' days')")));
        zeker(d.exec(rijen_sql(d, "uitgaveregels", 30000, "UitgaveID, KostenplaatsID, PrijsExclBTW, BtwPercentage, "
                                                           "IsBtwAftrekbaar, Aantal",
                               "1 + n % 10000, CASE WHEN n % 5 = 0 THEN NULL ELSE (SELECT MIN(ID) FROM kostenplaatsen) "
                               "END, 10 + n % 50, 21, n % 2, 1")));
        zeker(t.commit());
        zeker(d.exec("ANALYZE"));
        return true;
    }();
    (void)klaar;
    return n.db;
}

const Json JAAR{{"van", "2024-01-01"}, {"tot", "2024-12-31"}, {"bedrijf", 1}};

void Dashboard(benchmark::State& state) {
    Db& db = database();
    for (auto _ : state) benchmark::DoNotOptimize(zeker(dashboard_op(db, JAAR, "2024-06-15")));
}

template <Uitkomst<Json> (*rapport)(Db&, const Json&)>
void Rapport(benchmark::State& state) {
    Db& db = database();
    for (auto _ : state) benchmark::DoNotOptimize(zeker(rapport(db, JAAR)));
}

// The peer: the invoice state of every document once, with the year's sums.
void FactuurstandScan(benchmark::State& state) {
    Db& db = database();
    for (auto _ : state) {
        auto s = zeker(db.prepare(
            "SELECT COUNT(*), IFNULL(SUM(s.Openstaand), 0), IFNULL(SUM(c.TotaalBedragExclBTW), 0) FROM factuurstand s "
            "JOIN cards c ON c.CardsHandle = s.CardsHandle WHERE c.CardDatum >= '2024-01-01' AND c.CardDatum <= "
            "'2024-12-31'"));
        zeker(s.stap());
        benchmark::DoNotOptimize(s.getal(1));
    }
}

}  // namespace

BENCHMARK(FactuurstandScan)->Unit(benchmark::kMillisecond);
BENCHMARK(Dashboard)->Unit(benchmark::kMillisecond);
BENCHMARK(Rapport<rapport_omzet>)->Name("RapportOmzet")->Unit(benchmark::kMillisecond);
BENCHMARK(Rapport<rapport_klanten>)->Name("RapportKlanten")->Unit(benchmark::kMillisecond);
BENCHMARK(Rapport<rapport_winst>)->Name("RapportWinst")->Unit(benchmark::kMillisecond);
BENCHMARK(Rapport<rapport_producten>)->Name("RapportProducten")->Unit(benchmark::kMillisecond);

namespace {

// The VAT return of a quarter on both roads (they must agree), and of a year.
const Json KWARTAAL{{"van", "2024-01-01"}, {"tot", "2024-03-31"}, {"bedrijf", 1}};

void RapportBtwKwartaal(benchmark::State& state) {
    Db& db = database();
    Json a;
    for (auto _ : state) a = zeker(rapport_btw(db, KWARTAAL));
    Json b = zeker(rapport_btw_per_factuur(db, KWARTAAL));
    a.erase("aangemaakt");
    b.erase("aangemaakt");
    if (a != b) state.SkipWithError("the two roads differ");
    state.counters["facturen"] = static_cast<double>(a["totaal"]["documenten"].get<std::int64_t>());
}

void RapportBtwKwartaalPerFactuur(benchmark::State& state) {
    Db& db = database();
    for (auto _ : state) benchmark::DoNotOptimize(zeker(rapport_btw_per_factuur(db, KWARTAAL)));
}

void RapportBtwJaar(benchmark::State& state) {
    Db& db = database();
    const Json jaar{{"van", "2022-01-01"}, {"tot", "2024-12-31"}, {"bedrijf", 1}};
    for (auto _ : state) benchmark::DoNotOptimize(zeker(rapport_btw(db, jaar)));
}

}  // namespace

BENCHMARK(RapportBtwKwartaal)->Unit(benchmark::kMillisecond);
BENCHMARK(RapportBtwKwartaalPerFactuur)->Unit(benchmark::kMillisecond);
BENCHMARK(RapportBtwJaar)->Unit(benchmark::kMillisecond);
