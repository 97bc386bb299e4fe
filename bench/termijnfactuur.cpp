// The final invoice of a quote of 500 lines over three VAT rates with six instalments, five
// of them invoiced. Goal: termijn_factureren of the rest under 50 ms. The peer copies the same
// 500 lines in one INSERT ... SELECT with a written-out column list, the core of the work.
#include <benchmark/benchmark.h>

#include "hulp.h"
#include "termijnen/termijnfactuur.h"
#include "verkoop/berekening.h"
#include "verkoop/factuur_wissen.h"

namespace {

using namespace vz;

// The first benchmark bills the last instalment, counts the lines of the new invoice and discards
// it; the second copies the quote's lines onto an existing invoice and rolls that back. Each
// undoes its work within the pass, because the next pass starts from the same shared database.
// Checks and clean-up stand between PauseTiming and ResumeTiming, so they stay out of the measured
// time. The setup hands over the instalment to bill in rest.
constexpr std::int64_t OFFERTE = 30000;

struct Omgeving : bench_hulp::NieuweDatabase {
    std::int64_t rest = 0;
    Omgeving() : NieuweDatabase("termijnfactuur") {
        using bench_hulp::zeker;
        zeker(db.exec("PRAGMA foreign_keys = ON; BEGIN; INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Acme BV');"));
        zeker(db.exec(bench_hulp::kaarten_sql(db, 1,
                                              "CardsHandle, MasterID, CardID, FullCardID, CardType, CardStatus, KlantID, "
                                              "CardDatum, LanguageID",
                                              "30000, 30000, 30000, '2026-0017', 1, 2, 1, '2026-01-01', 1")));
        const double tarieven[] = {21, 9, 0};
        const std::int64_t codes[] = {1, 2, 5};
        // soort picks both the rate and the VAT code, so the two arrays must keep the same order.
        // With quantity 1 and no discount, excl serves as unit price and as both totals excluding
        // VAT, and incl fills both totals including it: 10 at soort 0 becomes 12.10.
        auto regel = [&](std::int64_t handle, int volgorde, int soort, double excl) {
            const double incl = centen(excl * (1 + tarieven[soort] / 100));
            zeker(db.uitvoeren("INSERT INTO cardlines (CardsHandle, SortOrder, CardLineType, IsTextRegel, Hoeveelheid, "
                               "EenheidsPrijsExclBTW, EenheidsBtwPercentage, BtwCode, Omschrijving, "
                               "TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting, TotaalPrijsExclBTW, "
                               "TotaalPrijsInclBTW) VALUES (?1, ?2, 0, 0, 1, ?5, ?3, ?4, 'Werk', ?5, ?6, ?5, ?6)",
                               handle, volgorde, tarieven[soort], codes[soort], excl, incl));
        };
        for (int i = 0; i < 500; ++i) regel(OFFERTE, i + 1, i % 3, 10 + i * 1.37);
        for (int t = 1; t <= 6; ++t) {
            std::optional<std::int64_t> factuur;
            if (t <= 5) {
                // Handles 31001 to 31005 keep clear of the quote's 30000. The invoice is inserted
                // before the instalment that refers to it.
                factuur = 31000 + t;
                zeker(db.exec(bench_hulp::kaarten_sql(
                    db, 1, "CardsHandle, MasterID, CardID, FullCardID, CardType, CardStatus, KlantID, CardDatum",
                    std::to_string(*factuur) + ", " + std::to_string(*factuur) + ", " + std::to_string(*factuur) +
                        ", 'F" + std::to_string(t) + "', 0, 3, 1, '2026-02-01'")));
                // One line per VAT rate: three of 1100 on the first invoice, three of 1500 on the
                // fifth. The line count checked in BM_Eindnota rests on this: 500 + 5 × 3 = 515.
                for (int s = 0; s < 3; ++s) regel(*factuur, s + 1, s, 1000 + 100 * t);
            }
            zeker(db.uitvoeren("INSERT INTO termijnen (CardsHandle, Volgorde, Soort, Waarde, FactuurCardsHandle) "
                               "VALUES (?1, ?2, ?3, ?4, ?5)",
                               OFFERTE, t, t == 6 ? "rest" : "percentage",
                               t == 6 ? std::optional<double>() : std::optional<double>(10.0), factuur));
            // Overwritten on each turn, so after the loop it holds the ID of instalment 6, the one
            // of kind rest. It must directly follow the instalment's insert, before another insert
            // changes the last ID.
            rest = db.laatste_id();
        }
        zeker(db.exec("COMMIT; ANALYZE;"));
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_Eindnota(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = termijn_factureren(o.db, o.rest, std::nullopt, "Bench", "s1");
        // Only termijn_factureren is timed; the count and the removal below are not.
        st.PauseTiming();
        if (!r) {
            st.SkipWithError(r.error().c_str());
            break;
        }
        const std::int64_t h = (*r)["cardsHandle"].get<std::int64_t>();
        // 500 copied lines and three deduction lines per earlier invoice.
        auto n = o.db.prepare("SELECT COUNT(*) FROM cardlines WHERE CardsHandle = ?1");
        if (!n || !n->bind(1, h).stap() || n->geheel(0) != 515) st.SkipWithError("regels");
        // Without this the next pass would bill an instalment that already has its final invoice.
        auto weg = factuur_weggooien(o.db, h);
        if (!weg || !*weg) st.SkipWithError("weggooien");
        st.ResumeTiming();
    }
}

void BM_Referentie_RegelsKopieren(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        Transactie t(o.db);
        // The target 31001 is the invoice of the first instalment, so the copied lines belong to
        // an existing card.
        auto r = o.db.uitvoeren(
            "INSERT INTO cardlines (CardsHandle, SortOrder, CardLineType, IsTextRegel, Hoeveelheid, EenheidsPrijsExclBTW, "
            "EenheidsBtwPercentage, BtwCode, Omschrijving, TotaalPrijsExclBTWzonderKorting, "
            "TotaalPrijsInclBTWzonderKorting, TotaalPrijsExclBTW, TotaalPrijsInclBTW) SELECT 31001, SortOrder, "
            "CardLineType, IsTextRegel, Hoeveelheid, EenheidsPrijsExclBTW, EenheidsBtwPercentage, BtwCode, Omschrijving, "
            "TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting, TotaalPrijsExclBTW, TotaalPrijsInclBTW "
            "FROM cardlines WHERE CardsHandle = ?1 ORDER BY SortOrder, UniquePK",
            OFFERTE);
        if (!r) st.SkipWithError(r.error().c_str());
        st.PauseTiming();
        // Keeps each pass equal: without the rollback invoice 31001 would grow from 3 lines to
        // 503, then 1003. It runs while the clock is paused, so the measured time covers the
        // insert but not its undoing.
        t.rollback();
        st.ResumeTiming();
    }
}

BENCHMARK(BM_Eindnota)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Referentie_RegelsKopieren)->Unit(benchmark::kMillisecond);

}  // namespace
