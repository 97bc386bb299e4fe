// Copying and converting a document of 2 000 lines, and deleting an invoice with two credit
// notes and 1 000 matched bank transactions. Goals: `factuur_kopie` and `concept_omzetten`
// under 150 ms, `factuur_wissen` under 100 ms. The peer of a copy is one plain INSERT ...
// SELECT of the same lines over a fixed column list; the peer of the delete is the bare
// UPDATE of the bank rows and DELETE of the documents' lines it cannot do without.
#include <benchmark/benchmark.h>

#include <memory>

#include "db/staat.h"
#include "hulp.h"
#include "verkoop/concepten.h"
#include "verkoop/creditnota.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoop/factuur_opslaan.h"
#include "verkoop/factuur_wissen.h"
#include "verkoop/offertes.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

// Each of the two large documents gets REGELS lines; each call of te_wissen inserts BANK bank
// rows.
constexpr int REGELS = 2000, BANK = 1000;

// One database shared by the five benchmarks. The constructor makes two lasting documents, which
// the copy and conversion rounds read again and again, so a round must leave both as it found
// them. The delete rounds take a fresh invoice from te_wissen instead. Members are destroyed in
// reverse order, so the database state goes before the work folder it lives in.
struct Omgeving {
    bench_hulp::Werkmap map{"documentkopie"};
    std::unique_ptr<DatabaseStaat> staat;
    std::int64_t factuur = 0, ontwerp = 0;
    int ronde = 0;
    Omgeving() {
        const auto pad = (map.map / "k.sqlite").string();
        zeker(database_nieuw_maken(pad));
        Db db = zeker(Db::openen(pad));
        zeker(db.exec("PRAGMA foreign_keys = ON; INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Klant');"
                      "UPDATE config SET IsAllowCardsEdit = 1;"));
        // Sent invoices may be changed, so every round's invoice may go whatever came after it.
        if (zeker(geheel_lezen(db, "SELECT COUNT(*) FROM config")) == 0)
            zeker(db.exec(bench_hulp::rijen_sql(db, "config", 1, "IsAllowCardsEdit", "1")));
        // Quantities run from 1 to 7, prices rise by 1 a line, and every third line has 9 percent
        // VAT instead of 21. For i = 3 that gives quantity 4, price 12.95 and 9 percent.
        Json regels = Json::array();
        for (int i = 0; i < REGELS; ++i)
            regels.push_back(Json{{"hoeveelheid", 1 + i % 7}, {"prijs", 9.95 + i}, {"pct", i % 3 == 0 ? 9 : 21},
                                  {"omschrijving", "Regel " + std::to_string(i)}});
        const Json args{{"kop", {{"datum", "2026-03-01"}}}, {"regels", regels}};
        // Kind 0 fills factuur and kind 3 fills ontwerp, both with the same lines, so the copy and
        // the conversion work on equal amounts of data.
        for (auto [soort, doel] : {std::pair{0, &factuur}, {3, &ontwerp}}) {
            *doel = zeker(nieuw_document_maken(db, 1, soort, std::nullopt, "bench", "s1"))["cardsHandle"].get<std::int64_t>();
            zeker(document_opslaan(db, *doel, args, "bench"));
        }
        // Creating and saving come first and this table is emptied afterwards, so no row left in
        // it by the setup reaches a measured call. te_wissen does the same after each of its
        // documents.
        zeker(db.exec("DELETE FROM cardsindemaak"));
        // The local connection is moved into the state here, so db() works only from this point
        // on; the code above has to use the local db.
        staat.reset(new DatabaseStaat{pad, std::move(db), {}, nullptr, {}});
    }
    Db& db() { return staat->db; }

    // A small saved invoice with two credit notes and bank transactions matched to all three.
    std::int64_t te_wissen() {
        Json args{{"kop", {{"datum", "2026-03-01"}}},
                  {"regels", Json::array({Json{{"hoeveelheid", 1}, {"prijs", 100}, {"pct", 21}}})}};
        const std::int64_t h = zeker(nieuw_document_maken(db(), 1, 0, std::nullopt, "bench", "s1"))["cardsHandle"].get<std::int64_t>();
        zeker(document_opslaan(db(), h, args, "bench"));
        zeker(db().exec("DELETE FROM cardsindemaak"));
        std::int64_t credits[2] = {};
        for (auto& c : credits) {
            c = zeker(factuur_crediteren(db(), h, "bench", "s1"))["cardsHandle"].get<std::int64_t>();
            // This runs before the loop goes round, so the second factuur_crediteren finds the
            // first credit note already at a total of -1.
            zeker(db().uitvoeren("UPDATE cards SET TotaalBedragInclBTW = -1 WHERE CardsHandle = ?1", c));
            zeker(db().exec("DELETE FROM cardsindemaak"));
        }
        // The round number prefixes Referentie, so rows of different rounds differ: row 17 of
        // round 3 is '3-17'.
        ++ronde;
        // The remainder of n by 3 picks the document: 0 the invoice, 1 the first credit note, 2
        // the second. Over 1 to 1000 that is 333, 334 and 333 rows. The amount and BetalingID are
        // simply n.
        zeker(db().uitvoeren(
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < ?2) INSERT INTO banktransacties "
            "(Referentie, Datum, Bedrag, Status, CardsHandle, BetalingID) SELECT ?3 || '-' || n, '2026-03-02', n, "
            "'verwerkt', CASE n % 3 WHEN 0 THEN ?1 WHEN 1 THEN ?4 ELSE ?5 END, n FROM r",
            h, BANK, std::to_string(ronde), credits[0], credits[1]));
        return h;
    }
};

// Built on the first call and kept until the program ends. The benchmarks call it before their
// loop, so the slow setup stays out of the measured time.
Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

// Takes the handle from the answer of document_kopie or concept_omzetten, so both answers must
// carry cardsHandle.
void weggooien(Omgeving& o, const Json& a) { zeker(factuur_weggooien(o.db(), a["cardsHandle"].get<std::int64_t>())); }

void BM_FactuurKopie(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        Json a = zeker(document_kopie(o.db(), o.factuur, {0}, std::nullopt, std::nullopt, "bench", "s1"));
        // Throwing the copy away is not timed, but it must happen in each round, or the file would
        // grow by another 2 000 lines every time.
        st.PauseTiming();
        weggooien(o, a);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_FactuurKopie)->Unit(benchmark::kMillisecond);

void BM_ConceptOmzetten(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        // Every round converts the same draft, so the loop depends on ontwerp still being
        // convertible once the previous result is thrown away.
        Json a = zeker(concept_omzetten(o.db(), o.ontwerp, 0, std::nullopt, "bench", "s1"));
        st.PauseTiming();
        weggooien(o, a);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_ConceptOmzetten)->Unit(benchmark::kMillisecond);

void BM_PeerRegelsKopieren(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        // The new lines get the same CardsHandle as their source. Without the rollback the invoice
        // would double each round, from 2 000 to 4 000 to 8 000 lines, and BM_FactuurKopie would
        // copy them too. BEGIN and ROLLBACK both count in the measured time.
        zeker(o.db().exec("BEGIN"));
        zeker(o.db().uitvoeren(
            "INSERT INTO cardlines (CardsHandle, SortOrder, BtwCode, CardLineType, ProductID, Omschrijving, Aantekening, "
            "ProductCode, Eenheid, EenheidsBtwPercentage, EenheidsPrijsExclBTW, Hoeveelheid, TotaalPrijsInclBTW, "
            "TotaalPrijsExclBTW, IsDienst, IsExport, IsKortingRegel, IsTextRegel, DatumLevering, HideOnPrint, "
            "ProductGroep, IsGeleverd) SELECT CardsHandle, SortOrder, BtwCode, CardLineType, ProductID, Omschrijving, "
            "Aantekening, ProductCode, Eenheid, EenheidsBtwPercentage, EenheidsPrijsExclBTW, Hoeveelheid, "
            "TotaalPrijsInclBTW, TotaalPrijsExclBTW, IsDienst, IsExport, IsKortingRegel, IsTextRegel, DatumLevering, "
            "HideOnPrint, ProductGroep, IsGeleverd FROM cardlines WHERE CardsHandle = ?1 ORDER BY SortOrder, UniquePK",
            o.factuur));
        zeker(o.db().exec("ROLLBACK"));
    }
}
BENCHMARK(BM_PeerRegelsKopieren)->Unit(benchmark::kMillisecond);

void BM_FactuurWissen(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        st.PauseTiming();
        // A deleted invoice cannot be deleted again, so each round needs a new one, made while the
        // clock is stopped.
        const std::int64_t h = o.te_wissen();
        st.ResumeTiming();
        benchmark::DoNotOptimize(zeker(factuur_wissen(o.db(), h, "bench")));
    }
}
BENCHMARK(BM_FactuurWissen)->Unit(benchmark::kMillisecond);

void BM_PeerWissen(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        st.PauseTiming();
        const std::int64_t h = o.te_wissen();
        st.ResumeTiming();
        zeker(o.db().exec("BEGIN"));
        // The one handle reaches all three documents, the credit notes through
        // CardsHandleToOrigineel. The cards rows themselves stay, so the DELETE below finds the
        // same three handles.
        zeker(o.db().uitvoeren("UPDATE banktransacties SET Status = 'nieuw', CardsHandle = NULL, BetalingID = NULL "
                               "WHERE CardsHandle IN (SELECT CardsHandle FROM cards WHERE CardsHandle = ?1 OR "
                               "CardsHandleToOrigineel = ?1)",
                               h));
        zeker(o.db().uitvoeren("DELETE FROM cardlines WHERE CardsHandle IN (SELECT CardsHandle FROM cards WHERE "
                               "CardsHandle = ?1 OR CardsHandleToOrigineel = ?1)",
                               h));
        // Undoes only the update and the delete; the documents and bank rows that te_wissen made
        // remain in the file.
        zeker(o.db().exec("ROLLBACK"));
    }
}
BENCHMARK(BM_PeerWissen)->Unit(benchmark::kMillisecond);

}  // namespace
