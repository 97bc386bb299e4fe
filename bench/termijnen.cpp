// The instalment overview of a quote of 500 lines over three VAT rates with 12 instalments,
// five of them invoiced, among 20 000 paid invoices. Goal: termijnen under 5 ms. The peer is
// the totals of the same quote from the totals engine, which every overview must compute.
#include <benchmark/benchmark.h>

#include "hulp.h"
#include "termijnen/termijnen_overzicht.h"
#include "verkoop/berekening.h"

namespace {

using namespace vz;

// Both benchmarks take their database from omgeving(), which fills it once in a single
// transaction, and ask about the same quote, so their times can be set side by side. The first
// checks the answer inside the timed loop against figures that follow from the setup: twelve
// instalments, and 61 open on the first. A change to the seeded invoices, payments or instalments
// therefore means a change to that check. The quote's handle lies above the 20000 invoice handles,
// so the two cannot collide.
constexpr std::int64_t OFFERTE = 30000;

struct Omgeving : bench_hulp::NieuweDatabase {
    Omgeving() : NieuweDatabase("termijnen") {
        using bench_hulp::zeker;
        zeker(db.exec("PRAGMA foreign_keys = ON; BEGIN; INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Acme BV');"));
        zeker(db.exec(bench_hulp::kaarten_sql(db, 20000,
                                              "CardsHandle, MasterID, CardID, CardType, CardStatus, KlantID, CardDatum, "
                                              "TotaalBedragExclBTW, TotaalBedragInclBTW",
                                              "n, n, n, 0, 3, 1, '2026-01-01', 100, 121")));
        // Runs before the quote is inserted, so only the invoices get a payment. Each has 60 paid
        // of 121, which leaves the 61 open that the benchmark expects.
        zeker(db.exec("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, DatumVoldaan, BedragVoldaanVia) "
                      "SELECT CardsHandle, 60, '2026-02-01', '' FROM cards"));
        zeker(db.exec(bench_hulp::kaarten_sql(db, 1,
                                              "CardsHandle, MasterID, CardID, CardType, CardStatus, KlantID, CardDatum, "
                                              "TotaalBedragExclBTW, TotaalBedragInclBTW",
                                              "30000, 30000, 30000, 1, 2, 1, '2026-01-01', 0, 0")));
        const double tarieven[] = {21, 9, 0};
        const std::int64_t codes[] = {1, 2, 5};
        // The rates rotate with i % 3: 167 lines at 21, 167 at 9 and 166 at 0 percent.
        for (int i = 0; i < 500; ++i) {
            const double excl = 10 + i * 1.37;
            const double incl = centen(excl * (1 + tarieven[i % 3] / 100));
            zeker(db.uitvoeren("INSERT INTO cardlines (CardsHandle, SortOrder, CardLineType, IsTextRegel, Hoeveelheid, "
                               "EenheidsBtwPercentage, BtwCode, TotaalPrijsExclBTWzonderKorting, "
                               "TotaalPrijsInclBTWzonderKorting) VALUES (?1, ?2, 0, 0, 1, ?3, ?4, ?5, ?6)",
                               OFFERTE, i, tarieven[i % 3], codes[i % 3], excl, incl));
        }
        // Odd instalments ask 5 percent, even ones 1000, and the twelfth has no value of its own.
        // The quote's lines add up to 175907.50 excluding VAT, so six times 5 percent plus 5000
        // still leaves a positive rest.
        for (int t = 1; t <= 12; ++t) {
            // Instalments 1 to 5 point at invoices 1000, 2000 and so on up to 5000; for 6 to 12
            // this stays empty.
            std::optional<std::int64_t> factuur;
            if (t <= 5) factuur = std::int64_t(t) * 1000;  // invoiced, each a paid-in-part invoice
            zeker(db.uitvoeren("INSERT INTO termijnen (CardsHandle, Volgorde, Soort, Waarde, InclBtw, FactuurCardsHandle) "
                               "VALUES (?1, ?2, ?3, ?4, 0, ?5)",
                               OFFERTE, t, t == 12 ? "rest" : t % 2 ? "percentage" : "bedrag",
                               t == 12 ? std::optional<double>() : std::optional<double>(t % 2 ? 5.0 : 1000.0), factuur));
        }
        zeker(db.exec("COMMIT; ANALYZE;"));
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_Termijnen(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = termijnen_overzicht(o.db, OFFERTE);
        if (!r || (*r)["termijnen"].size() != 12 || (*r)["termijnen"][0]["open"] != 61.0) st.SkipWithError("termijnen");
        benchmark::DoNotOptimize(r);
    }
}

void BM_Referentie_DocumentTotalen(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = document_totalen(o.db, OFFERTE, VOORSCHOT_VRAAG);
        if (!r || !*r) st.SkipWithError("totalen");
        benchmark::DoNotOptimize(r);
    }
}

BENCHMARK(BM_Termijnen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Referentie_DocumentTotalen)->Unit(benchmark::kMillisecond);

}  // namespace
