// The rate proposal that the quick entry asks on every change, and the save of one hours
// entry, over a database with 200 customers, 50 projects, 20 employees and 20 000 entries.
// Goals: `uren_tarief` within 1 ms and within 3x of its peer, one prepared SELECT of the same
// three rate rows; `uur_opslaan` within 2 ms and within 2x of its peer, a bare INSERT of the
// same row in its own transaction.
// Invoicing 500 entries, one line each: within 200 ms; its peer is factuur_reken of the same
// 500 lines, the recalculation that the editor's preview asks.
// The hours list over all dates of 50 000 entries and 50 000 trips: within 400 ms and within
// 2.5x of its peer, a bare SELECT of the same rows read column by column.
#include <benchmark/benchmark.h>

#include "hulp.h"
#include "uren/factureren.h"
#include "uren/invoer.h"
#include "uren/lijsten.h"
#include "uren/tarieven.h"
#include "verkoop/factuur_bewerk.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoop/factuur_wissen.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

// Each benchmark runs against one of two databases that are filled on first use and then shared:
// this one for rates, saving and invoicing, `Lijst` for the long list. The fixture is fetched
// before the timed loop, so filling it is not counted. The benchmarks work on the same fixed
// customer, project and employee as their peers, so both sides touch the same rows. Saving leaves
// its rows behind, while invoicing discards its invoice each turn so that the same entries can be
// billed again.
struct Omgeving {
    bench_hulp::NieuweDatabase n{"uren"};
    // Refers into `n`, which must stay declared above it.
    Db& db = n.db;
    Omgeving() {
        // `foreign_keys` has to be set before BEGIN, as SQLite ignores it inside a transaction,
        // and parents are inserted before the rows that point to them. One transaction spares a
        // commit per row; ANALYZE then gives the planner figures for the filled tables. Even
        // customers get a rate of their own: 42 gets 70 + 42 % 10 = 72, employee 3 gets 53. Entry
        // 3 falls on 2023-01-04 for customer 4, project 4 and employee 4; entry 4 has no project.
        // Customer 300 stands apart with 500 entries of 30 to 229 minutes.
        zeker(db.exec(
            "PRAGMA foreign_keys = ON; BEGIN;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 200) "
            "INSERT INTO klanten (KlantID, Bedrijfsnaam) SELECT n, 'Klant ' || n FROM r;"
            "INSERT INTO klanttarieven (KlantID, UurTarief, KmTarief) SELECT KlantID, 70 + KlantID % 10, NULL FROM klanten "
            "WHERE KlantID % 2 = 0;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 50) "
            "INSERT INTO projecten (ID, Naam, KlantID, KmTarief) SELECT n, 'Project ' || n, n, 0.3 FROM r;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 20) "
            "INSERT INTO medewerkers (ID, Naam, UurTarief) SELECT n, 'Medewerker ' || n, 50 + n FROM r;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 20000) "
            "INSERT INTO uren (Datum, Begin, Eind, Minuten, KlantID, ProjectID, MedewerkerID, Omschrijving, Tarief) "
            "SELECT date('2023-01-01', '+' || (n % 700) || ' days'), '09:00', '11:30', 150, 1 + n % 200, "
            "CASE WHEN n % 3 = 0 THEN 1 + n % 50 END, 1 + n % 20, 'Werk ' || n, 65 FROM r;"
            "INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (300, 'Groot');"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 500) "
            "INSERT INTO uren (Datum, Begin, Minuten, KlantID, ProjectID, Omschrijving, Tarief) "
            "SELECT date('2024-01-01', '+' || (n % 300) || ' days'), '09:00', 30 + n % 200, 300, "
            "CASE WHEN n % 2 = 0 THEN 1 + n % 50 END, 'Werk ' || n, 60 + n % 7 FROM r;"
            "DELETE FROM company WHERE CompanyID > (SELECT MIN(CompanyID) FROM company);"
            "COMMIT; ANALYZE;"));
        // Customer 300 has no other entries, so this yields exactly the 500 IDs that
        // `Factureren500` bills.
        auto s = zeker(db.prepare("SELECT ID FROM uren WHERE KlantID = 300 ORDER BY ID"));
        while (zeker(s.stap())) groot.push_back(s.geheel(0));
    }
    // Initialised before the constructor's body runs, although it stands below it, so the loop
    // there appends to an array.
    Json groot = Json::array();
};

Omgeving& omgeving() {
    // Built at the first call, so a run filtered to the list benchmarks never fills this database.
    static Omgeving o;
    return o;
}

void UrenTarief(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        // Customer 42, project 7, employee 3: 42 is even and so has a rate row of its own, which
        // lets all three sources take part.
        auto r = uren_tarief(o.db, 42, 7, 3);
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(UrenTarief)->Unit(benchmark::kMicrosecond);

void UrenTariefPeer(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        // Prepared inside the loop, so every turn pays for compiling the statement too. UNION ALL
        // keeps equal rows; a plain UNION would have to compare them and could return fewer than
        // three.
        auto s = zeker(o.db.prepare("SELECT UurTarief, KmTarief FROM projecten WHERE ID = ?1 UNION ALL "
                                    "SELECT UurTarief, KmTarief FROM klanttarieven WHERE KlantID = ?2 UNION ALL "
                                    "SELECT UurTarief, KmTarief FROM medewerkers WHERE ID = ?3"));
        // The order follows the numbered parameters: project, customer, employee, unlike the call
        // in `UrenTarief`.
        s.binden(std::int64_t{7}, std::int64_t{42}, std::int64_t{3});
        // Adding up the columns makes the peer read the values and not only step over the rows.
        double som = 0;
        while (zeker(s.stap())) som += s.getal(0) + s.getal(1);
        benchmark::DoNotOptimize(som);
    }
}
BENCHMARK(UrenTariefPeer)->Unit(benchmark::kMicrosecond);

// The same entry as the peer's INSERT: 09:00 to 11:30 is the 150 minutes bound there, and 72 is
// customer 42's own rate.
const Json& invoer() {
    static const Json a{{"datum", "2024-03-05"}, {"begin", "09:00"}, {"eind", "11:30"}, {"klantId", 42},
                        {"projectId", 7},        {"medewerkerId", 3},  {"omschrijving", "Schilderwerk"},
                        {"tarief", 72}};
    return a;
}

void UurOpslaan(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        // Every turn adds a row to `uren`, so the table grows during the run, as it does in the
        // peer.
        auto r = uur_opslaan(o.db, invoer(), "PC1", 1709629200);
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(UurOpslaan)->Unit(benchmark::kMicrosecond);

void UurOpslaanPeer(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        // One transaction per turn, with the commit inside the timed part, so the peer bears the
        // cost of making its row final as well.
        Transactie t(o.db);
        // The values are ready-made: minutes, rate and time of change are bound as constants, so
        // nothing is looked up or worked out. The nullptr leaves the location empty.
        zeker(o.db.uitvoeren(
            "INSERT INTO uren (Datum, Begin, Eind, Minuten, KlantID, LocatieID, ProjectID, MedewerkerID, Omschrijving, "
            "Tarief, IsDeclarabel, GewijzigdOp, GewijzigdDoor) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
            "2024-03-05", "09:00", "11:30", std::int64_t{150}, std::int64_t{42}, nullptr, std::int64_t{7},
            std::int64_t{3}, "Schilderwerk", 72.0, true, "2024-03-05 10:00:00", "PC1"));
        zeker(t.commit());
    }
}
BENCHMARK(UurOpslaanPeer)->Unit(benchmark::kMicrosecond);

void Factureren500(benchmark::State& st) {
    auto& o = omgeving();
    // Grouping by "regel" asks for a line per entry, the 500 lines that the peer recalculates.
    const Json args{{"klantId", 300}, {"uren", o.groot}, {"groeperen", "regel"}};
    for (auto _ : st) {
        auto r = uren_factureren(o.db, args, "PC1", "sessie", 1709629200);
        // Leaves the loop at once, because the handle below is read from the result.
        if (!r) {
            st.SkipWithError(r.error().c_str());
            break;
        }
        // The next turn bills the same IDs, so the invoice has to go first; the pause keeps that
        // work out of the figure.
        st.PauseTiming();
        zeker(factuur_weggooien(o.db, (*r)["cardsHandle"].get<std::int64_t>()));
        st.ResumeTiming();
    }
}
BENCHMARK(Factureren500)->Unit(benchmark::kMillisecond);

void Factureren500Peer(benchmark::State& st) {
    auto& o = omgeving();
    // The draft is made once, outside the timing; each turn recalculates the same document.
    auto doc = zeker(nieuw_document_maken(o.db, 300, 0, std::nullopt, "PC1", "sessie"));
    const auto handle = doc["cardsHandle"].get<std::int64_t>();
    // The same 500 lines as the editor sends them, one entry each.
    Json regels = Json::array();
    // Same spread as the entries of customer 300: 0.5 + (i % 200) / 60 hours is 30 to 229 minutes,
    // so i = 30 gives exactly 1 hour, and prices run from 60 to 66.
    for (int i = 0; i < 500; ++i)
        regels.push_back({{"herrekenen", true},
                          {"omschrijving", "05-03-2024 – Werk " + std::to_string(i)},
                          {"eenheid", "uur"},
                          {"isDienst", true},
                          {"hoeveelheid", 0.5 + (i % 200) / 60.0},
                          {"prijs", 60 + i % 7},
                          {"pct", 21}});
    const Json args{{"kop", Json::object()}, {"regels", std::move(regels)}};
    for (auto _ : st) {
        auto d = factuur_reken(o.db, handle, args);
        if (!d) st.SkipWithError(d.error().c_str());
        benchmark::DoNotOptimize(d);
    }
    // Clears the draft from the shared database once the timing has ended.
    zeker(factuur_weggooien(o.db, handle));
}
BENCHMARK(Factureren500Peer)->Unit(benchmark::kMillisecond);

// A database apart from `Omgeving`, so the rows that the save benchmarks add do not change the
// length of the list.
struct Lijst {
    bench_hulp::NieuweDatabase n{"urenlijst"};
    Db& db = n.db;
    Lijst() {
        // Dates repeat after 1800 days, which puts 27 or 28 entries and as many trips on a day.
        // Every tenth entry is not billable, leaving 45 000 that are; every third entry and trip
        // has a project. Trips are all 40 km with 0 to 4 km private.
        zeker(db.exec(
            "PRAGMA foreign_keys = ON; BEGIN;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 200) "
            "INSERT INTO klanten (KlantID, Bedrijfsnaam) SELECT n, 'Klant ' || n FROM r;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 50) "
            "INSERT INTO projecten (ID, Naam, KlantID) SELECT n, 'Project ' || n, n FROM r;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 20) "
            "INSERT INTO medewerkers (ID, Naam) SELECT n, 'Medewerker ' || n FROM r;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 50000) "
            "INSERT INTO uren (Datum, Begin, Eind, Minuten, KlantID, ProjectID, MedewerkerID, Omschrijving, Tarief, "
            "IsDeclarabel) SELECT date('2020-01-01', '+' || (n % 1800) || ' days'), '09:00', '11:30', 150, 1 + n % 200, "
            "CASE WHEN n % 3 = 0 THEN 1 + n % 50 END, 1 + n % 20, 'Werk ' || n, 65, n % 10 <> 0 FROM r;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 50000) "
            "INSERT INTO ritten (Datum, KlantID, ProjectID, MedewerkerID, Omschrijving, VanAdres, NaarAdres, Kilometers, "
            "PriveKilometers, KmTarief, Kenteken) SELECT date('2020-01-01', '+' || (n % 1800) || ' days'), 1 + n % 200, "
            "CASE WHEN n % 3 = 0 THEN 1 + n % 50 END, 1 + n % 20, 'Rit ' || n, 'Gouda', 'Delft', 40, n % 5, 0.23, "
            "'AB-' || (n % 9) FROM r;"
            "COMMIT; ANALYZE;"));
    }
};

Lijst& lijst() {
    static Lijst l;
    return l;
}

void UrenLijstAlles(benchmark::State& st) {
    auto& l = lijst();
    for (auto _ : st) {
        // An empty object sets no period or other filter, so the reply covers all rows.
        auto r = uren_lijst(l.db, Json::object());
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(UrenLijstAlles)->Unit(benchmark::kMillisecond);

// Every column of every row of the statements, read as a list reader would.
std::size_t rijen_lezen(Db& db, std::initializer_list<const char*> sqls) {
    // Only a sink: text lengths and truncated numbers are added up so that each value must really
    // be fetched. A rate of 0.23 adds 0, which does no harm here.
    std::size_t n = 0;
    for (const char* sql : sqls) {
        auto s = zeker(db.prepare(sql));
        while (zeker(s.stap()))
            for (int c = 0; c < s.kolommen(); ++c) {
                // Text is measured through a view, without building a string per cell; everything
                // else is read as a number.
                if (s.soort(c) == Kolomsoort::tekst) n += s.tekst_zicht(c).size();
                else n += static_cast<std::size_t>(s.getal(c));
            }
    }
    return n;
}

void UrenLijstAllesPeer(benchmark::State& st) {
    auto& l = lijst();
    // Two separate statements, since entries and trips have different columns.
    for (auto _ : st) benchmark::DoNotOptimize(rijen_lezen(l.db, {"SELECT * FROM uren", "SELECT * FROM ritten"}));
}
BENCHMARK(UrenLijstAllesPeer)->Unit(benchmark::kMillisecond);

// The open amounts per customer are rows of their own in the reply: the second peer reads them
// with their bare grouped SELECT as well.
void UrenLijstAllesPeerMetOpen(benchmark::State& st) {
    // In the third statement entries carry 0 km and trips 0 minutes, so after the UNION ALL a
    // single GROUP BY gives one row per customer with both totals. Rows without a customer are
    // left out.
    auto& l = lijst();
    for (auto _ : st)
        benchmark::DoNotOptimize(rijen_lezen(
            l.db, {"SELECT * FROM uren", "SELECT * FROM ritten",
                   "SELECT KlantID, SUM(Minuten), SUM(Km), round(SUM(Bedrag), 2), MIN(Datum) FROM (SELECT KlantID, "
                   "Minuten, 0 AS Km, Bedrag, Datum FROM uren WHERE IsDeclarabel = 1 AND IsGefactureerd = 0 UNION ALL "
                   "SELECT KlantID, 0, ZakelijkeKm, Bedrag, Datum FROM ritten WHERE IsDeclarabel = 1 AND "
                   "IsGefactureerd = 0) WHERE KlantID IS NOT NULL GROUP BY KlantID"}));
}
BENCHMARK(UrenLijstAllesPeerMetOpen)->Unit(benchmark::kMillisecond);

}  // namespace
