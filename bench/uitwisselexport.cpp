// The export of 100,000 products, of 200,000 payments and of 100,000 invoices (also with their
// 500,000 lines), workbook written to a file, against
// a peer run in the same process: the bare SQLite query of the same rows written cell by cell
// by libxlsxwriter in constant-memory mode (loaded at run time, as bench/xlsx.cpp loads it;
// skipped when the library is absent). Goal: at most 1.3x the peer, under 3 s and 500 MB
// (the peak resident size of the process is reported as the counter rss_mb); for the invoices
// at most 1.5x, under 5 s (with lines under 20 s).
#include <dlfcn.h>
#include <sys/resource.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include "db/db.h"
#include "hulp.h"
#include "uitwissel/xlsx.h"
#include "xlsxpeer.h"
#include "uitwisselexport/documentexport.h"
#include "uitwisselexport/exportbladen.h"
#include "uitwisselexport/uitwisselexport.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

constexpr int PRODUCTEN = 100'000;
constexpr int BETALINGEN = 200'000;
constexpr int FACTUREN = 100'000;
constexpr int FACTUURREGELS = 500'000;

bench_hulp::NieuweDatabase& database() {
    // Made once; the folder goes when the program ends.
    static const std::unique_ptr<bench_hulp::NieuweDatabase> d = [] {
        auto n = std::make_unique<bench_hulp::NieuweDatabase>("uitwisselexport");
        Db& db = n->db;
        zeker(db.exec("BEGIN"));
        zeker(db.exec("INSERT INTO productgroepen (Naam) VALUES ('Gereedschap'), ('Hout'), ('IJzerwaren')"));
        zeker(db.exec(bench_hulp::rijen_sql(
            db, "producten", PRODUCTEN,
            "ProductCode, Omschrijving, Eenheid, ProductGroepID, BtwPercentage, PrijsExclBTW, KostprijsExclBTW, IsDienst, "
            "VoorraadBijhouden, VoorraadDrempel, Locatie, Fabrikant, Leverancier, DatumAankoop, Verborgen, Opmerkingen",
            "'P-' || n, 'Product ' || n || CASE WHEN n % 3 THEN ' met een langere omschrijving' ELSE '' END, 'stuk', "
            "CASE WHEN n % 4 THEN n % 3 + 1 END, CASE n % 3 WHEN 0 THEN 21 WHEN 1 THEN 9 ELSE 0 END, (n % 1000) * 0.37, "
            "(n % 1000) * 0.21, n % 7 = 0, n % 5 = 0, 2, 'Magazijn ' || (n % 9), 'Fabrikant ' || (n % 50), "
            "'Leverancier ' || (n % 40), CASE WHEN n % 2 THEN date('2024-01-01', '+' || (n % 700) || ' days') END, "
            "n % 11 = 0, CASE WHEN n % 10 = 0 THEN 'opmerking ' || n ELSE '' END")));
        zeker(db.exec(bench_hulp::rijen_sql(db, "klanten", 2000, "Bedrijfsnaam", "'Klant ' || n")));
        zeker(db.exec(bench_hulp::kaarten_sql(db, 20'000, "MasterID, CardType, KlantID, CardDatum, CardID, FullCardID, TotaalBedragInclBTW",
                                              "n, 0, n % 2000 + 1, '2026-01-01', n, '2026-' || n, (n % 500) * 3.5")));
        zeker(db.exec(bench_hulp::rijen_sql(
            db, "cardpayments", BETALINGEN, "CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan",
            "n % 20000 + 1, (n % 700) * 1.25, CASE n % 4 WHEN 0 THEN 'Bank' WHEN 1 THEN 'iDEAL' WHEN 2 THEN 'bank' ELSE '' END, "
            "date('2026-01-01', '+' || (n % 365) || ' days')")));
        // The invoices of 2025 (the payments above stay in 2026), five lines each.
        zeker(db.exec(bench_hulp::kaarten_sql(
            db, FACTUREN,
            "MasterID, CardType, KlantID, CardDatum, CardID, FullCardID, CardStatus, TotaalBedragExclBTW, TotaalBedragInclBTW",
            "100000 + n, 0, n % 2000 + 1, date('2025-01-01', '+' || (n % 365) || ' days'), 100000 + n, '2025-' || n, 0, "
            "(n % 500) * 2.5, (n % 500) * 3.025")));
        zeker(db.exec(bench_hulp::rijen_sql(
            db, "cardlines", FACTUURREGELS,
            "CardsHandle, SortOrder, ProductCode, Omschrijving, Hoeveelheid, Eenheid, EenheidsPrijsExclBTW, "
            "EenheidsBtwPercentage, BtwCode, TotaalPrijsExclBTW, TotaalPrijsInclBTW",
            "20000 + (n - 1) / 5 + 1, n % 5, 'P-' || (n % 1000), 'Regel ' || n || CASE WHEN n % 4 = 0 THEN '<br>tweede regel' "
            "ELSE '' END, 1 + n % 3, 'stuk', 0.5, 21, 0, 0.5, 0.605")));
        zeker(db.exec("COMMIT"));
        zeker(db.exec("ANALYZE"));
        return n;
    }();
    return *d;
}

double rss_mb() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_maxrss) / 1024.0;
}

void schrijf_bestand(const std::string& pad, const std::string& bytes) {
    std::ofstream(pad, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void eigen_export(benchmark::State& st, const char* soort, int jaar = 2026, bool uitgebreid = false) {
    auto& d = database();
    // As the opdracht asks it: the rows written, for the workbook writer to read one by one.
    ExportInvoer invoer = export_invoer_lezen(Json{{"soort", soort}, {"uitgebreid", uitgebreid}}, jaar);
    invoer.geschreven = true;
    const std::string pad = (d.werkmap.map / "eigen.xlsx").string();
    std::int64_t aantal = 0;
    for (auto _ : st) {
        auto antwoord = exporteren(d.db, invoer);
        if (!antwoord) {
            st.SkipWithError(antwoord.error().c_str());
            return;
        }
        aantal = antwoord->at("aantal").get<std::int64_t>();
        auto bladen = werkmap_lezen(std::move(*antwoord));
        if (!bladen) {
            st.SkipWithError(bladen.error().c_str());
            return;
        }
        auto bytes = xlsx_schrijven(*bladen);
        if (!bytes) {
            st.SkipWithError(bytes.error().c_str());
            return;
        }
        schrijf_bestand(pad, *bytes);
    }
    st.counters["rijen"] = static_cast<double>(aantal);
    st.counters["rss_mb"] = rss_mb();
}

using vz::bench::Peer;
using vz::bench::peer;

// The same rows by the same query, every column written as it comes (texts as strings,
// numbers as numbers, NULL left empty).
// Each query is bound by `binden` (nothing to bind: an empty function); the rows of all of them
// go to one sheet each.
void peer_export(benchmark::State& st, std::vector<std::string_view> sqls, const std::function<void(Stmt&)>& binden) {
    const Peer* p = peer();
    if (!p) {
        st.SkipWithError("libxlsxwriter.so.4 niet gevonden");
        return;
    }
    auto& d = database();
    const std::string pad = (d.werkmap.map / "peer.xlsx").string();
    for (auto _ : st) {
        lxw_workbook_options opties{};
        opties.constant_memory = 1;
        lxw_workbook* wb = p->nieuw(pad.c_str(), &opties);
        for (const auto sql : sqls) {
            lxw_worksheet* ws = p->blad(wb, nullptr);
            auto s = zeker(d.db.prepare(sql));
            if (binden) binden(s);
            lxw_row_t rij = 1;
            while (zeker(s.stap())) {
                for (int c = 0; c < s.kolommen(); ++c) {
                    const auto kolom = static_cast<lxw_col_t>(c);
                    switch (s.soort(c)) {
                        case Kolomsoort::geheel:
                        case Kolomsoort::getal: p->getal(ws, rij, kolom, s.getal(c), nullptr); break;
                        case Kolomsoort::tekst: p->tekst(ws, rij, kolom, std::string(s.tekst_zicht(c)).c_str(), nullptr); break;
                        default: break;
                    }
                }
                ++rij;
            }
            s.opnieuw();
        }
        p->sluiten(wb);
    }
    st.counters["rss_mb"] = rss_mb();
}

void BM_export_producten(benchmark::State& st) { eigen_export(st, "producten"); }
void BM_export_producten_peer(benchmark::State& st) { peer_export(st, {PRODUCTEN_SQL}, {}); }
void BM_export_betalingen(benchmark::State& st) { eigen_export(st, "betalingen"); }
void BM_export_betalingen_peer(benchmark::State& st) {
    peer_export(st, {BETALINGEN_SQL}, [](Stmt& s) { s.binden("2026-01-01", "2026-12-31", nullptr, ""); });
}
void BM_export_facturen(benchmark::State& st) { eigen_export(st, "facturen", 2025); }
void BM_export_facturen_peer(benchmark::State& st) {
    peer_export(st, {DOCUMENTEN_SQL}, [](Stmt& s) { s.binden(0, "2025-01-01", "2025-12-31", nullptr); });
}
void BM_export_facturen_regels(benchmark::State& st) { eigen_export(st, "facturen", 2025, true); }
void BM_export_facturen_regels_peer(benchmark::State& st) {
    peer_export(st, {DOCUMENTEN_SQL, REGELS_SQL}, [](Stmt& s) { s.binden(0, "2025-01-01", "2025-12-31", nullptr); });
}

}  // namespace

BENCHMARK(BM_export_producten)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_export_producten_peer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_export_betalingen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_export_betalingen_peer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_export_facturen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_export_facturen_peer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_export_facturen_regels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_export_facturen_regels_peer)->Unit(benchmark::kMillisecond)->UseRealTime();
