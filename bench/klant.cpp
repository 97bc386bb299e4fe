// The customer list (`klanten`) with its invoice figures: under 300 ms for 10 000 customers
// with 100 000 documents, on a real new database file. Its peer is the same customers read
// with their invoice address and e-mail addresses but without the figures, so the ratio shows
// what the one pass over the invoices costs.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "db/db.h"
#include "kern/tabel.h"
#include "klant/klant.h"
#include "hulp.h"

using namespace vz;

namespace {

struct Bestand : bench_hulp::NieuweDatabase {
    Bestand() : NieuweDatabase("klant") {
        (void)db.exec("BEGIN; DELETE FROM klanten;");
        for (int k = 1; k <= 10'000; ++k) {
            (void)db.uitvoeren("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (?1, ?2)", k, "Klant " + std::to_string(k));
            (void)db.uitvoeren("INSERT INTO klantemail (KlantID, Email) VALUES (?1, ?2)", k, "k" + std::to_string(k) + "@x.nl");
            (void)db.uitvoeren("INSERT INTO klantlocaties (KlantID, Adres, Plaats, IsFactuurAdres) VALUES (?1, 'Weg 1', 'Ergens', 1)", k);
        }
        for (int d = 1; d <= 100'000; ++d) {
            (void)db.uitvoeren(
                "INSERT INTO cards (MasterID, CardID, KlantID, CardType, CardStatus, CardDatum, TotaalBedragInclBTW, "
                "TotaalBedragExclBTW) VALUES (?1, ?1, ?2, ?3, 0, ?4, 121, 100)",
                d, 1 + d % 10'000, d % 5 == 0 ? 1 : 0, d % 2 ? "2025-03-01" : "2026-01-15");
            if (d % 3 == 0) (void)db.uitvoeren("INSERT INTO cardpayments (CardsHandle, BedragVoldaan) VALUES (?1, 121)", db.laatste_id());
        }
        (void)db.exec("COMMIT; ANALYZE;");
    }
};

Bestand& bestand() {
    static Bestand b;
    return b;
}

void Klantenlijst(benchmark::State& st) {
    auto& db = bestand().db;
    Json laatste;
    for (auto _ : st) {
        auto t = klanten_tabel(db);
        if (!t) {
            st.SkipWithError(t.error().c_str());
            break;
        }
        laatste = std::move(*t);
        benchmark::DoNotOptimize(laatste);
    }
    if (!laatste.is_null() && bench_hulp::rijen_geteld(laatste) != 10'000) st.SkipWithError("klanten");
}

void KlantenZonderCijfers(benchmark::State& st) {
    auto& db = bestand().db;
    for (auto _ : st)
        benchmark::DoNotOptimize(tabel_opvragen(
            db,
            "SELECT k.KlantID, k.Bedrijfsnaam, IFNULL(l.Adres, ''), IFNULL(l.Plaats, ''), IFNULL((SELECT "
            "group_concat(Email, ', ') FROM (SELECT e.Email FROM klantemail e WHERE e.KlantID = k.KlantID ORDER BY "
            "e.UniquePK)), '') FROM klanten k LEFT JOIN klantlocaties l ON l.KlantID = k.KlantID AND l.IsFactuurAdres = 1 "
            "WHERE k.KlantID >= 1 AND k.VisibilityFilter IN (0, 1)"));
}

}  // namespace

BENCHMARK(Klantenlijst)->Unit(benchmark::kMillisecond);
BENCHMARK(KlantenZonderCijfers)->Unit(benchmark::kMillisecond);

namespace {

// The same list on a file made before (VZ_BENCH_BESTAND, such as one of vz-grootbestand at a
// million invoices), where the walk over every invoice and its payments is most of the time.
void KlantenlijstBestand(benchmark::State& st) {
    const char* pad = std::getenv("VZ_BENCH_BESTAND");
    if (!pad || !*pad || !std::filesystem::exists(pad)) {
        // Nothing to measure: one empty pass, so that a run without the file still gives a figure.
        for (auto _ : st) benchmark::DoNotOptimize(pad);
        return;
    }
    auto db = Db::openen(pad, SQLITE_OPEN_READONLY);
    if (!db) {
        st.SkipWithError(db.error().c_str());
        return;
    }
    for (auto _ : st) {
        auto t = klanten_tabel(*db);
        if (!t) {
            st.SkipWithError(t.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(*t);
    }
}

}  // namespace

BENCHMARK(KlantenlijstBestand)->Unit(benchmark::kMillisecond);
