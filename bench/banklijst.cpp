// Speed of the bank list with its proposals (`bank`) and of the dashboard's bank figures
// (`bank_overzicht`, run at every dashboard refresh), over 5 000 transactions, 2 000 open
// invoices among 20 000 documents and 5 000 expenses; goal 250 ms each. The peer reads the
// same three queries (the two candidate lists and the list itself) without any matching:
// what the list pays in SQL alone. Half the credits name an invoice in their description
// (among separators and other numbers), the other half match by amount or not at all; the
// debits match expenses by amount, date and IBAN.
#include <benchmark/benchmark.h>

#include <string>

#include "bank/voorstellen.h"
#include "hulp.h"
#include "kern/jsontekst.h"

using namespace vz;
using namespace vz::bench_hulp;

namespace {

constexpr int DOCUMENTEN = 20000, OPEN = 2000, UITGAVEN = 5000, TRANSACTIES = 5000;

Db& database() {
    static NieuweDatabase n("banklijst");
    static bool klaar = [] {
        Db& d = n.db;
        zeker(d.exec("PRAGMA foreign_keys = OFF"));
        Transactie t(d);
        zeker(d.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 500) "
                     "INSERT INTO klanten (KlantID, Bedrijfsnaam, BankRekeningNr, VisibilityFilter) "
                     "SELECT n, 'Relatie ' || n, 'NL' || n || ' BANK 0123', 0 FROM r"));
        // Every tenth document is open; the others are paid in full.
        zeker(d.exec(kaarten_sql(d, DOCUMENTEN,
                                 "CardsHandle, MasterID, KlantID, CompanyID, CardType, CardStatus, CardID, FullCardID, "
                                 "CardDatum, TotaalBedragInclBTW",
                                 "n, n, 1 + n % 500, 1, 0, 0, n, 'F2024-' || n, date('2023-01-01', '+' || (n % 700) || "
                                 "' days'), 50 + (n % 977)")));
        zeker(d.exec("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan) "
                     "SELECT CardsHandle, TotaalBedragInclBTW, 'Bank', '2024-05-02' FROM cards WHERE CardsHandle % 10 <> 0"));
        zeker(d.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " + std::to_string(UITGAVEN) +
                     ") INSERT INTO uitgaven (ID, CompanyID, Datum, Titel, IsBetaald, KlantID) "
                     "SELECT n, 1, date('2023-06-01', '+' || (n % 400) || ' days'), 'Uitgave ' || n, n % 2, 1 + n % 500 FROM r"));
        zeker(d.exec("INSERT INTO uitgaveregels (UitgaveID, Aantal, PrijsExclBTW, BtwPercentage) "
                     "SELECT ID, 1, 10 + (ID % 613), 21 FROM uitgaven"));
        zeker(d.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                     std::to_string(TRANSACTIES) +
                     ") INSERT INTO banktransacties (Referentie, Rekening, Datum, Bedrag, Naam, Iban, Omschrijving) "
                     "SELECT 'R' || n, 'NL01EIGEN', date('2023-06-01', '+' || (n % 400) || ' days'), "
                     "CASE WHEN n % 2 = 0 THEN 50 + (n % 977) ELSE -round((10 + (n % 613)) * 1.21, 2) END, "
                     "'Tegenpartij ' || n, 'NL' || (1 + n % 500) || 'BANK0123', "
                     "CASE WHEN n % 4 = 0 THEN 'Betaling factuur F 2024-' || (n * 10 % " + std::to_string(DOCUMENTEN) +
                     ") || ' ref ' || (n * 7919) || ', klantnummer 2024' || n ELSE 'Termijn ' || n || ' / order ' || (n * 31) END "
                     "FROM r"));
        zeker(t.commit());
        zeker(d.exec("ANALYZE"));
        return true;
    }();
    (void)klaar;
    return n.db;
}

void BankLijst(benchmark::State& state) {
    Db& db = database();
    Json a;
    for (auto _ : state) {
        a = zeker(banktransacties_lijst(db, Json{{"filter", "alle"}}));
        benchmark::DoNotOptimize(a);
    }
    // The answer is written text: read back once, outside the rounds, to count its proposals.
    const Json gelezen = Json::parse(json_schrijven(a));
    std::size_t voorstellen = 0;
    for (const auto& r : gelezen["rijen"]) voorstellen += !r["voorstel"].is_null();
    state.counters["voorstellen"] = static_cast<double>(voorstellen);
}

void BankOverzicht(benchmark::State& state) {
    Db& db = database();
    for (auto _ : state) benchmark::DoNotOptimize(zeker(bank_overzicht(db)));
}

// The peer: the same reads, every column of every row taken, no matching.
void BankLijstAlleenSql(benchmark::State& state) {
    Db& db = database();
    for (auto _ : state) {
        auto f = zeker(bank_factuurkandidaten(db));
        auto u = zeker(bank_uitgavekandidaten(db));
        auto s = zeker(db.prepare(
            "SELECT b.ID, b.Datum, b.Bedrag, b.Valuta, b.Naam, b.Iban, b.Omschrijving, b.Status, g.Iban IS NOT NULL, "
            "b.CardsHandle, c.FullCardID, k.Bedrijfsnaam, b.BetalingID, b.Rekening, b.UitgaveID, u.Titel "
            "FROM banktransacties b LEFT JOIN bankibannegeren g ON g.Iban = b.Iban AND b.Iban <> '' "
            "LEFT JOIN cards c ON c.CardsHandle = b.CardsHandle LEFT JOIN klanten k ON k.KlantID = c.KlantID "
            "LEFT JOIN uitgaven u ON u.ID = b.UitgaveID ORDER BY b.Datum DESC, b.ID DESC LIMIT 5000"));
        std::size_t n = 0;
        while (zeker(s.stap()))
            for (int c = 0; c < 16; ++c) n += s.tekst_zicht(c).size();
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(f);
        benchmark::DoNotOptimize(u);
    }
}

}  // namespace

BENCHMARK(BankLijst)->Unit(benchmark::kMillisecond);
BENCHMARK(BankOverzicht)->Unit(benchmark::kMillisecond);
BENCHMARK(BankLijstAlleenSql)->Unit(benchmark::kMillisecond);
