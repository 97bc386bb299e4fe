// The schedule lists over 1 000 schedules, each with a year of history and a quarter of them
// far behind (60 due periods each). Goal: planningen, planning_aan_de_beurt and
// planning_dashboard each under 100 ms. The peer is one plain query that reads the base
// invoice facts of all schedules at once: the floor of what any list must read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "db/db.h"
#include "hulp.h"
#include "termijnen/planning_overzicht.h"

namespace {

using namespace vz;
namespace fs = std::filesystem;

constexpr int AANTAL = 1000;

struct Omgeving : bench_hulp::NieuweDatabase {
    Omgeving() : NieuweDatabase("planning") {
        auto zeker = [](Uitkomst<void> u) {
            if (!u) throw std::runtime_error(u.error());
        };
        zeker(db.exec("PRAGMA foreign_keys = ON; BEGIN;"
                       "INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Acme BV');"));
        const char* eenheden[] = {"dag", "week", "maand", "jaar"};
        for (int i = 0; i < AANTAL; ++i) {
            zeker(db.uitvoeren("INSERT INTO cards (MasterID, CardType, CardStatus, KlantID, CardDatum, CardID, "
                                "TotaalBedragExclBTW, TotaalBedragInclBTW) VALUES ((SELECT IFNULL(MAX(MasterID), 0) + 1 FROM cards), "
                                "0, 5, 1, '2027-01-01', -1, ?1, ?2)",
                                10.0 + i, 12.1 + i));
            auto basis = db.laatste_id();
            for (int r = 0; r < 3; ++r)
                zeker(db.uitvoeren("INSERT INTO cardlines (CardsHandle, SortOrder) VALUES (?1, ?2)", basis, r));
            // A quarter daily and far behind (60 due); the rest spread over the units.
            const char* eenheid = i % 4 == 0 ? "dag" : eenheden[i % 3 + 1];
            const char* anker = i % 4 == 0 ? "2020-01-01" : "2026-01-01";
            zeker(db.uitvoeren("INSERT INTO factuurplanning (CardsHandle, Naam, Eenheid, Elke, Anker, Stap, "
                                "MaxAantal, AangemaaktOp) VALUES (?1, ?2, ?3, ?4, ?5, 12, ?6, '2026-01-01 00:00:00')",
                                basis, "Planning " + std::to_string(i), eenheid, 1 + i % 3, anker,
                                i % 5 == 0 ? std::optional<std::int64_t>(100) : std::nullopt));
            auto id = db.laatste_id();
            for (int g = 0; g < 12; ++g) {
                zeker(db.uitvoeren("INSERT INTO cards (MasterID, CardType, CardStatus, KlantID, CardDatum, CardID, "
                                    "FullCardID, TotaalBedragExclBTW, TotaalBedragInclBTW) VALUES "
                                    "((SELECT MAX(MasterID) + 1 FROM cards), 0, 0, 1, '2026-02-01', ?1, '', 10, 12.1)",
                                    i * 12 + g + 1));
                zeker(db.uitvoeren("INSERT INTO factuurplanninggemaakt (PlanningID, Periode, PeriodeTot, CardsHandle, "
                                    "Moment) VALUES (?1, '2026-01-01', '2026-01-31', ?2, '2026-02-01 00:00:00')",
                                    id, db.laatste_id()));
            }
        }
        zeker(db.exec("COMMIT; ANALYZE;"));
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_Planningen(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = planningen(o.db);
        if (!r || (*r)["rijen"].size() != AANTAL) st.SkipWithError("planningen");
        benchmark::DoNotOptimize(r);
    }
}

void BM_PlanningAanDeBeurt(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = planning_aan_de_beurt(o.db);
        if (!r || (*r)["perioden"].get<std::int64_t>() < 60 * AANTAL / 4) st.SkipWithError("aan de beurt");
        else st.counters["perioden"] = (*r)["perioden"].get<double>();
        benchmark::DoNotOptimize(r);
    }
}

void BM_PlanningDashboard(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = planning_dashboard(o.db, -1);
        if (!r) st.SkipWithError("dashboard");
        benchmark::DoNotOptimize(r);
    }
}

// One schedule with its twelve history entries, each with its invoice's paid state, among
// 13 000 documents: the paid state must not be summed over every document.
void BM_PlanningDetail(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = planning_detail(o.db, AANTAL / 2);
        if (!r || (*r)["historie"].size() != 12) st.SkipWithError("detail");
        benchmark::DoNotOptimize(r);
    }
}

// Peer of the due list: the same number of rows of the same shape, built and dropped as JSON
// and nothing else (the floor of any reply that size).
void BM_Referentie_JsonRijen(benchmark::State& st) {
    auto& o = omgeving();
    const auto n = (*planning_aan_de_beurt(o.db))["perioden"].get<std::int64_t>();
    for (auto _ : st) {
        const Json vast{{"planningId", 1}, {"naam", "Planning 12"}, {"sjabloon", 5},   {"klantId", 1},
                        {"klant", "Acme BV"}, {"companyId", nullptr}, {"excl", 10.0}, {"incl", 12.1},
                        {"valuta", "EUR"}, {"regels", 3}};
        Json rijen = Json::array();
        for (std::int64_t i = 0; i < n; ++i) {
            Json rij = vast;
            rij["periode"] = "2027-01-01";
            rij["tot"] = "2027-01-01";
            rij["tekst"] = "1 januari 2027 t/m 1 januari 2027";
            rij["beurt"] = "2027-01-01";
            rijen.push_back(std::move(rij));
        }
        benchmark::DoNotOptimize(rijen);
    }
    st.counters["perioden"] = static_cast<double>(n);
}

// The peer: the base invoice facts of every schedule in one query.
void BM_Referentie_Basisgegevens(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto s = o.db.prepare(
            "SELECT p.PlanningID, c.KlantID, k.Bedrijfsnaam, c.CompanyID, c.TotaalBedragExclBTW, c.TotaalBedragInclBTW, "
            "c.Valuta FROM factuurplanning p JOIN cards c ON c.CardsHandle = p.CardsHandle "
            "LEFT JOIN klanten k ON k.KlantID = c.KlantID ORDER BY p.Naam COLLATE NOCASE");
        std::int64_t n = 0;
        while (s && *s->stap()) ++n;
        if (n != AANTAL) st.SkipWithError("referentie");
    }
}

}  // namespace

BENCHMARK(BM_Referentie_Basisgegevens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Referentie_JsonRijen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Planningen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanningAanDeBeurt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanningDashboard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanningDetail)->Unit(benchmark::kMicrosecond);
