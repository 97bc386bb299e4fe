// The support copy of a 100 MB administration beside a bare `VACUUM INTO` of the same database
// in the same run. Goals: from the request to the mail ready for delivery at most 3 times the
// bare copy and under 3 s (counter "verhouding"); the state lock held no longer than 1.2 times
// the bare copy (counter "slot_verhouding": per run the longest wait of a thread that keeps
// taking the lock while the copy runs). Ratios are of the means of the same run; with
// VZ_BENCH_STAPPEN set, the time of each step goes to stderr.
//
// The database is a new one with VELDORIX_BENCH_MB megabytes (default 100) of invoice-like
// text, which compresses as a real administration does.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <thread>
#include <vector>

#include "backup/backup_support.h"
#include "hulp.h"
#include "kern/slot.h"
#include "mail/systeemmails.h"

namespace fs = std::filesystem;
using Klok = std::chrono::steady_clock;

namespace {

struct Omgeving {
    vz::bench_hulp::NieuweDatabase nieuw{"support"};
    vz::DatabaseStaat staat;
    std::vector<double> kale;  // the bare copies of this run, in seconds
    Omgeving() : staat{(nieuw.werkmap.map / "support.sqlite").string(), std::move(nieuw.db), {}, nullptr, {}} {
        const char* mb = std::getenv("VELDORIX_BENCH_MB");
        const long rijen = (mb ? std::atol(mb) : 100) * 1024 * 1024 / 256;
        vz::bench_hulp::zeker(staat.db.exec(
            "CREATE TABLE bench_regels (Omschrijving TEXT, Bedrag INTEGER);"
            "CREATE TABLE bench_sleutels (Naam TEXT, ApiKey TEXT, Token BLOB);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
            "INSERT INTO bench_sleutels SELECT 'dienst ' || i, 'sleutel-' || i, randomblob(32) FROM n;"
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rijen) + ") "
            "INSERT INTO bench_regels SELECT printf('Factuurregel %08d: %s levering en montage volgens offerte %d, "
            "week %d, klant %d', i, substr('BakkerijSlagerijDrukkerijGarageKapsalon', 1 + i % 30, 9), i % 9973, "
            "1 + i % 52, i % 4999), i * 37 % 100000 FROM n;"
            "COMMIT;"));
        kale.push_back(kaal());
    }
    double kaal_gemiddeld() const { return std::accumulate(kale.begin(), kale.end(), 0.0) / double(kale.size()); }
    // One bare VACUUM INTO of the open connection, in seconds.
    double kaal() {
        const fs::path doel = nieuw.werkmap.map / "kaal.sqlite";
        fs::remove(doel);
        const auto t0 = Klok::now();
        vz::bench_hulp::zeker(staat.db.uitvoeren("VACUUM INTO ?1", doel.string()));
        const double s = std::chrono::duration<double>(Klok::now() - t0).count();
        fs::remove(doel);
        return s;
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_KaleVacuumInto(benchmark::State& state) {
    auto& o = omgeving();
    for (auto _ : state) {
        const double s = o.kaal();
        state.SetIterationTime(s);
        o.kale.push_back(s);
    }
}
BENCHMARK(BM_KaleVacuumInto)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The copy routine and the mail built from it: everything the opdracht does before delivery.
void BM_SupportKopieTotMail(benchmark::State& state) {
    auto& o = omgeving();
    double slot_som = 0, totaal_som = 0;
    int n = 0;
    for (auto _ : state) {
        std::atomic<bool> klaar{false};
        double langste = 0;
        std::jthread wachter([&] {
            while (!klaar.load(std::memory_order_acquire)) {
                const auto t0 = Klok::now();
                auto slot = vz::staat_vergrendelen(o.staat);
                langste = std::max(langste, std::chrono::duration<double>(Klok::now() - t0).count());
                if (!slot) return;
                slot->vrijgeven();
                std::this_thread::yield();
            }
        });
        const auto t0 = Klok::now();
        auto k = vz::support_kopie_maken(o.staat, "2026-12-18-1205", [&](std::string_view st) -> vz::Uitkomst<void> {
            if (std::getenv("VZ_BENCH_STAPPEN"))
                std::fprintf(stderr, "%.*s %.3f\n", int(st.size()), st.data(), std::chrono::duration<double>(Klok::now() - t0).count());
            return vz::gelukt();
        });
        if (!k) {
            state.SkipWithError(k.error().c_str());
            break;
        }
        const bool stappen = std::getenv("VZ_BENCH_STAPPEN") != nullptr;
        if (stappen) std::fprintf(stderr, "kopie klaar %.3f\n", std::chrono::duration<double>(Klok::now() - t0).count());
        auto slot = vz::staat_vergrendelen(o.staat);
        auto mail = vz::supportmail_opbouwen(o.staat.db, {{"toestemming", true}, {"antwoord", "hulp@voorbeeld.nl"}},
                                             k->zipnaam, std::move(k->zip), k->grootte);
        slot->vrijgeven();
        const double s = std::chrono::duration<double>(Klok::now() - t0).count();
        if (stappen) std::fprintf(stderr, "mail %.3f\n", s);
        klaar.store(true, std::memory_order_release);
        wachter.join();
        if (!mail) {
            state.SkipWithError(mail.error().c_str());
            break;
        }
        state.SetIterationTime(s);
        totaal_som += s;
        slot_som += langste;
        ++n;
    }
    if (!n) return;
    const double kaal = o.kaal_gemiddeld();
    state.counters["kaal_ms"] = kaal * 1000;
    state.counters["verhouding"] = totaal_som / n / kaal;
    state.counters["slot_verhouding"] = slot_som / n / kaal;
}
BENCHMARK(BM_SupportKopieTotMail)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
