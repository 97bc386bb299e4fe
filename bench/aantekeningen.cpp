// Speed of the customer notes with the vault sealed and open. Goals, against peers in the
// same run:
//   Lijst            `aantekeningen` of one customer among 20 000 sealed notes (it opens every
//                    note in use for the kinds): at most 1.5 × LijstKaal, a bare read of those
//                    rows with one ChaCha20-Poly1305 open each, and under 300 ms;
//   AutosaveZelfde   an autosave that changes nothing (and so rolls back): at most 3 ×
//                    AutosaveKaal, a bare read of the note's row, and under 10 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "aantekeningen/aantekeningen.h"
#include "aantekeningen/kluis_opdrachten.h"
#include "hulp.h"

using namespace vz;
using namespace vz::bench_hulp;

namespace {

constexpr int NOTITIES = 20000, KLANTEN = 200;

struct Omgeving {
    NieuweDatabase n{"aantekeningen"};
    KluisSleutel sleutel;
    Json notitie;
    Omgeving() {
        Db& d = n.db;
        zeker(d.exec("PRAGMA foreign_keys = ON"));
        zeker(willekeurige_bytes(sleutel.bytes()));
        Transactie t(d);
        zeker(d.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                     std::to_string(KLANTEN) + ") INSERT INTO klanten (KlantID, Bedrijfsnaam) SELECT n, 'Klant ' || n FROM r"));
        zeker(d.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                     std::to_string(NOTITIES) +
                     ") INSERT INTO aantekeningen (KlantID, Moment, Soort, Titel, Tekst, Aangemaakt, Gewijzigd) SELECT "
                     "1 + n % " + std::to_string(KLANTEN) +
                     ", '2026-03-04 10:15', 'Soort ' || (n % 40), 'Consult ' || n, '<p>Afspraak ' || n || ': "
                     "<b>allergie</b> voor penicilline, controle over zes weken; de klant belt zelf terug als de "
                     "klachten aanhouden.</p><ul><li>bloeddruk</li><li>gewicht</li></ul>', '2026-03-04 10:15:00', "
                     "'2026-03-04 10:15:00' FROM r"));
        zeker(aantekeningen_versleutelen(d, nullptr, &sleutel));
        zeker(t.commit());
        zeker(d.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        // Saved once through the opdracht, so that its text stands in the cleaned form a save compares.
        Json a = *zeker(aantekening_lezen(d, 1, &sleutel));
        a["klantId"] = a["klantId"];
        notitie = zeker(aantekening_opslaan(d, a, "Anna", &sleutel));
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void Lijst(benchmark::State& state) {
    Omgeving& o = omgeving();
    std::size_t n = 0;
    for (auto _ : state) {
        Json l = zeker(aantekeningen_lijst(o.n.db, Json{{"klantId", 1}}, &o.sleutel));
        n = l["aantekeningen"].size();
        benchmark::DoNotOptimize(l);
    }
    state.counters["notities"] = static_cast<double>(n);
}

void LijstKaal(benchmark::State& state) {
    Omgeving& o = omgeving();
    for (auto _ : state) {
        auto s = zeker(o.n.db.prepare("SELECT Geheim FROM aantekeningen WHERE Verwijderd IS NULL"));
        std::size_t n = 0;
        while (zeker(s.stap())) {
            const auto blob = s.blob(0);
            auto open = chacha20poly1305_ontsleutelen(o.sleutel.bytes(), std::span(blob).first(CHACHA_NONCE),
                                                      std::span(blob).subspan(CHACHA_NONCE), bytes_van(LABEL_NOTITIE));
            n += open ? open->size() : 0;
        }
        benchmark::DoNotOptimize(n);
    }
}

void AutosaveZelfde(benchmark::State& state) {
    Omgeving& o = omgeving();
    const Json& a = o.notitie;
    const Json args{{"id", a["id"]},       {"klantId", a["klantId"]}, {"moment", a["moment"]},
                    {"soort", a["soort"]}, {"titel", a["titel"]},     {"tekst", a["tekst"]},
                    {"gewijzigd", a["gewijzigd"]}};
    for (auto _ : state) {
        Json r = zeker(aantekening_opslaan(o.n.db, args, "Anna", &o.sleutel));
        if (r["gewijzigdNu"] != false) state.SkipWithError("changed");
    }
}

void AutosaveKaal(benchmark::State& state) {
    Omgeving& o = omgeving();
    for (auto _ : state) {
        auto s = zeker(o.n.db.prepare("SELECT " + std::string(NOTITIE_KOLOMMEN) +
                                      " FROM aantekeningen a LEFT JOIN klanten k ON k.KlantID = a.KlantID WHERE a.ID = ?1"));
        s.bind(1, std::int64_t{1});
        if (zeker(s.stap())) benchmark::DoNotOptimize(s.blob(14));
    }
}

}  // namespace

BENCHMARK(LijstKaal)->Unit(benchmark::kMillisecond);
BENCHMARK(Lijst)->Unit(benchmark::kMillisecond);
BENCHMARK(AutosaveKaal)->Unit(benchmark::kMicrosecond);
BENCHMARK(AutosaveZelfde)->Unit(benchmark::kMicrosecond);
