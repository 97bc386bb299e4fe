// factuur_reken runs on every edit in the document editor: it must stay well under 20 ms for
// 200 lines and under 100 ms for 2 000. Measured beside its peer, parsing the same request
// text, which the bridge pays for every call anyway; the ratio is what to watch.
#include <string>

#include <benchmark/benchmark.h>

#include "db/db.h"
#include "verkoop/berekening.h"
#include "verkoop/factuur_bewerk.h"

using namespace vz;

namespace {

// Column defaults describe one complete plain line: quantity 1 at 10 excl. and 12.1 incl. 21 %
// VAT, no line discount. An insert therefore needs to give only the key, the document and the
// order. The single invoice, handle 1, refers to customer 1, company 1 and country 146, so those
// rows must exist along with it.
constexpr const char* SCHEMA =
    "CREATE TABLE klanten (KlantID INTEGER PRIMARY KEY, IsBedrijf INTEGER);"
    "CREATE TABLE company (CompanyID INTEGER PRIMARY KEY, IsVrijgesteldVanBTW INTEGER, LandID INTEGER);"
    "CREATE TABLE landen (ID INTEGER, IsLandEU INTEGER);"
    "CREATE TABLE config (ExclusiefDigitsPrecisie INTEGER); INSERT INTO config VALUES (4);"
    "CREATE TABLE cards (CardsHandle INTEGER PRIMARY KEY, KlantID, CompanyID, LandID, LocatieID, CardStatus DEFAULT 0,"
    " CardsHandleToOrigineel, IsBtwVerlegd DEFAULT 0,"
    " IsShowCardLinesInclBTW DEFAULT 0, KortingOpTotaalBedrag DEFAULT 0, KortingOpTotaalBedragType DEFAULT 0,"
    " IsVoorschotNota DEFAULT 0, VoorschotType DEFAULT 0, VoorschotValue DEFAULT 0, IsEindNota DEFAULT 0);"
    "CREATE TABLE cardlines (UniquePK INTEGER PRIMARY KEY, CardsHandle, SortOrder, CardLineType DEFAULT 0,"
    " IsTextRegel DEFAULT 0, BtwCode DEFAULT 1, EenheidsBtwPercentage DEFAULT 21, EenheidsPrijsExclBTW DEFAULT 10,"
    " TotaalPrijsExclBTWzonderKorting DEFAULT 10, TotaalPrijsInclBTWzonderKorting DEFAULT 12.1,"
    " TotaalPrijsExclBTW DEFAULT 10, TotaalPrijsInclBTW DEFAULT 12.1, UserRegelKortingPercentage DEFAULT 0,"
    " CalculatedRegelKortingsPercentage DEFAULT 0, KostPrijsExclBTW DEFAULT 4, KostPrijsInclBTW DEFAULT 4.84,"
    " Hoeveelheid DEFAULT 1, CardsHandleInMindering);"
    "CREATE INDEX cardlines_card ON cardlines (CardsHandle, SortOrder);"
    "INSERT INTO klanten VALUES (1, 1); INSERT INTO company VALUES (1, 0, 146); INSERT INTO landen VALUES (146, 1);"
    "INSERT INTO cards (CardsHandle, KlantID, CompanyID, LandID, KortingOpTotaalBedrag) VALUES (1, 1, 1, 146, 5);";

// A document of n lines: half stored and sent back unchanged, half new or changed.
struct Opzet {
    // Lives in memory and belongs to one benchmark run, so runs of different sizes share no rows.
    Db db;
    // Kept as JSON text rather than parsed, so that each round can pay for the parsing itself.
    std::string verzoek;
};

Opzet opzetten(int n) {
    Opzet o{std::move(*Db::geheugen()), {}};
    (void)o.db.exec(SCHEMA);
    Json regels = Json::array();
    for (int i = 0; i < n; ++i) {
        // Even i gives a stored line with key and sort order i + 1: for n = 200 that is 100 rows
        // with keys 1, 3, up to 199.
        if (i % 2 == 0) {
            (void)o.db.uitvoeren("INSERT INTO cardlines (UniquePK, CardsHandle, SortOrder) VALUES (?1, 1, ?1)", i + 1);
            // Quantity, price and percentage repeat the column defaults in SCHEMA; change one side
            // only and this line no longer counts as unchanged.
            regels.push_back({{"uniquePk", i + 1}, {"hoeveelheid", 1}, {"prijs", 10}, {"pct", 21},
                              {"omschrijving", "<p>Regel " + std::to_string(i) + "</p>"}});
        } else {
            // These lines carry no uniquePk and have no row in the table. The remainders vary the
            // input: i = 3 gives quantity 4, price 15.345, 9 % and no discount; i = 5 gives
            // quantity 6, price 17.345, 21 % and discount 10.
            regels.push_back({{"herrekenen", true}, {"hoeveelheid", 1 + i % 7}, {"prijs", 12.345 + i},
                              {"pct", i % 3 ? 21 : 9}, {"korting", i % 5 ? 0 : 10},
                              {"omschrijving", "Product <b>" + std::to_string(i) + "</b>"}, {"kostExcl", 3.21}});
        }
    }
    // The discount of 5 equals the one stored on invoice 1.
    o.verzoek = Json{{"cardsHandle", 1}, {"kop", {{"datum", "2026-12-17"}, {"factuurkorting", 5}}}, {"regels", regels}}
                    .dump();
    return o;
}

void BM_factuur_reken(benchmark::State& state) {
    // Building the document happens before the loop and stays outside the timing.
    Opzet o = opzetten(int(state.range(0)));
    for (auto _ : state) {
        // Parsing is timed too, so subtract BM_verzoek_lezen at the same size to get the
        // calculation alone.
        Json args = Json::parse(o.verzoek);
        auto u = factuur_reken(o.db, 1, args);
        if (!u) state.SkipWithError(u.error().c_str());
        benchmark::DoNotOptimize(u);
    }
}

// The arm's own road: the same answer written straight as its text (what the bridge sends).
void BM_factuur_reken_geschreven(benchmark::State& state) {
    Opzet o = opzetten(int(state.range(0)));
    for (auto _ : state) {
        Json args = Json::parse(o.verzoek);
        // Takes the same request and parsing as BM_factuur_reken, so the difference between the
        // two lies in how the answer is produced.
        auto u = factuur_reken_geschreven(o.db, 1, args);
        if (!u) state.SkipWithError(u.error().c_str());
        benchmark::DoNotOptimize(u);
    }
}

void BM_verzoek_lezen(benchmark::State& state) {
    Opzet o = opzetten(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(o.verzoek));
}

}  // namespace

// The argument is the number of lines n; keep the sizes equal across the three registrations, or
// the ratio to the peer cannot be read.
BENCHMARK(BM_factuur_reken)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_factuur_reken_geschreven)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_verzoek_lezen)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
