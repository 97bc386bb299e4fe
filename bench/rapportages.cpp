// Speed of the dashboard and the reports over 100 000 documents (95 000 invoices), 90 000
// payments and 500 000 lines. Goals: the dashboard of a year 300 ms, rapport_omzet,
// rapport_klanten and rapport_winst 200 ms each, rapport_producten 500 ms. The peer is one
// bare scan of the invoice state (factuurstand) with the year's sums: the dashboard should
// stay within 3 times it, each report within 2 times. The VAT return, on a file of its own: a
// quarter of 10 000 invoices 500 ms, a year of 100 000 3 s, and reading the period's lines at
// once at least 5 times as fast as the per-invoice road over the same quarter.
#include <benchmark/benchmark.h>

#include <string>

#include "hulp.h"
#include "rapportages/btw.h"
#include "rapportages/dashboard.h"
#include "rapportages/omzet.h"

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

// The VAT return's own file: one Dutch company's year of 100 000 invoices, 10 000 of them in the
// first quarter, five lines each at 21 % or 9 %, every 50th a credit note. The stored totals are
// those of the lines (the VAT rounded per rate), as the program saves them.
constexpr int BTW_FACTUREN = 100000, BTW_KWARTAAL = 10000, BTW_REGELS = 5;

Db& btw_database() {
    static NieuweDatabase n("btw");
    static bool klaar = [] {
        Db& d = n.db;
        zeker(d.exec("PRAGMA foreign_keys = OFF"));
        Transactie t(d);
        zeker(d.exec("DELETE FROM company"));
        zeker(d.exec(rijen_sql(d, "company", 1, "CompanyID, CompanyName, LandID", "n, 'Bedrijf ' || n, 146")));
        zeker(d.exec(rijen_sql(d, "klanten", KLANTEN, "KlantID, Bedrijfsnaam, VolledigeNaam",
                               "n, 'Relatie ' || n, 'Persoon ' || n")));
        const std::string k = std::to_string(BTW_KWARTAAL), rest = std::to_string(BTW_FACTUREN - BTW_KWARTAAL);
        zeker(d.exec(kaarten_sql(
            d, BTW_FACTUREN,
            "CardsHandle, MasterID, KlantID, CompanyID, CardType, CardStatus, CardID, FullCardID, CardDatum, VervalDatum",
            "n, n, 1 + n % " + std::to_string(KLANTEN) + ", 1, 0, CASE WHEN n % 50 = 0 THEN 4 ELSE 0 END, n, 'F' || n, "
            "CASE WHEN n <= " + k + " THEN date('2024-01-01', '+' || ((n - 1) * 91 / " + k + ") || ' days') ELSE "
            "date('2024-04-01', '+' || ((n - " + k + " - 1) * 275 / " + rest + ") || ' days') END, '2025-01-31'")));
        zeker(d.exec(rijen_sql(
            d, "cardlines", BTW_FACTUREN * BTW_REGELS,
            "CardsHandle, SortOrder, BtwCode, EenheidsBtwPercentage, Hoeveelheid, EenheidsPrijsExclBTW, "
            "TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting, TotaalPrijsExclBTW, TotaalPrijsInclBTW",
            "1 + (n - 1) / " + std::to_string(BTW_REGELS) +
                ", n, CASE WHEN n % 4 = 0 THEN 2 ELSE 1 END, CASE WHEN n % 4 = 0 THEN 9 ELSE 21 END, "
                "CASE WHEN ((n - 1) / " + std::to_string(BTW_REGELS) + " + 1) % 50 = 0 THEN -1 ELSE 1 END * (1 + n % 3), "
                "10 + n % 90, 0, 0, 0, 0")));
        zeker(d.exec("UPDATE cardlines SET TotaalPrijsExclBTWzonderKorting = Hoeveelheid * EenheidsPrijsExclBTW, "
                     "TotaalPrijsInclBTWzonderKorting = round(Hoeveelheid * EenheidsPrijsExclBTW * (100 + "
                     "EenheidsBtwPercentage) / 100, 2), TotaalPrijsExclBTW = Hoeveelheid * EenheidsPrijsExclBTW, "
                     "TotaalPrijsInclBTW = round(Hoeveelheid * EenheidsPrijsExclBTW * (100 + EenheidsBtwPercentage) / 100, 2)"));
        zeker(d.exec("WITH g AS (SELECT CardsHandle, SUM(TotaalPrijsExclBTW) AS e, round(SUM(TotaalPrijsExclBTW) * "
                     "EenheidsBtwPercentage / 100, 2) AS b FROM cardlines GROUP BY CardsHandle, EenheidsBtwPercentage), "
                     "s AS (SELECT CardsHandle, SUM(e) AS e, SUM(e + b) AS i FROM g GROUP BY CardsHandle) UPDATE cards "
                     "SET TotaalBedragExclBTW = s.e, TotaalBedragInclBTW = s.i FROM s "
                     "WHERE s.CardsHandle = cards.CardsHandle"));
        zeker(d.exec(rijen_sql(d, "uitgaven", 4000, "ID, CompanyID, Datum",
                               "n, 1, date('2024-01-01', '+' || ((n - 1) * 366 / 4000) || ' days')")));
        zeker(d.exec(rijen_sql(d, "uitgaveregels", 12000, "UitgaveID, PrijsExclBTW, BtwPercentage, IsBtwAftrekbaar, Aantal",
                               "1 + n % 4000, 10 + n % 50, 21, 1, 1")));
        zeker(t.commit());
        zeker(d.exec("ANALYZE"));
        return true;
    }();
    (void)klaar;
    return n.db;
}

// The VAT return of the first quarter on both roads (they must agree), and of the year.
const Json KWARTAAL{{"van", "2024-01-01"}, {"tot", "2024-03-31"}, {"bedrijf", 1}};

void RapportBtwKwartaal(benchmark::State& state) {
    Db& db = btw_database();
    Json a;
    for (auto _ : state) a = zeker(rapport_btw(db, KWARTAAL));
    // Both replies are written text: read back to be compared.
    a = Json::parse(json_schrijven(a));
    Json b = Json::parse(json_schrijven(zeker(rapport_btw_per_factuur(db, KWARTAAL))));
    a.erase("aangemaakt");
    b.erase("aangemaakt");
    if (a != b) state.SkipWithError("the two roads differ");
    state.counters["facturen"] = static_cast<double>(a["totaal"]["documenten"].get<std::int64_t>());
    state.counters["verschillen"] = static_cast<double>(a["verschillen"].size());
}

void RapportBtwKwartaalPerFactuur(benchmark::State& state) {
    Db& db = btw_database();
    for (auto _ : state) benchmark::DoNotOptimize(zeker(rapport_btw_per_factuur(db, KWARTAAL)));
}

void RapportBtwJaar(benchmark::State& state) {
    Db& db = btw_database();
    Json a;
    for (auto _ : state) a = zeker(rapport_btw(db, JAAR));
    a = Json::parse(json_schrijven(a));
    state.counters["facturen"] = static_cast<double>(a["totaal"]["documenten"].get<std::int64_t>());
}

}  // namespace

BENCHMARK(RapportBtwKwartaal)->Unit(benchmark::kMillisecond);
BENCHMARK(RapportBtwKwartaalPerFactuur)->Unit(benchmark::kMillisecond);
BENCHMARK(RapportBtwJaar)->Unit(benchmark::kMillisecond);
