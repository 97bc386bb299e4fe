// The agenda view of a week and of a 42-day month, and the due reminders, over a calendar of
// 20 000 rows (300 series, 50 of them unbounded daily ones begun 15 years ago, 3 000 exception
// rows) beside 100 000 documents. Goals: a week under 30 ms, a month under 50 ms, each within
// 3x of its peer, the bare SQLite read of the same calendar rows and due invoices; the
// reminders (500 reminder rows, 100 of them on series) under 5 ms.
#include <benchmark/benchmark.h>

#include "agenda/afspraak_rij.h"
#include "agenda/agenda.h"
#include "agenda/dagnummer.h"
#include "agenda/herhaling.h"
#include "agenda/herinneringen.h"
#include "hulp.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

// Times the agenda view and the reminder list on one calendar, built at the first use and shared
// by all benches without a reset. agenda_meten calls the view and kaal_meten runs bare statements
// over the same period, so a pair shows what the view adds. Days are OLE day numbers around a
// fixed VANDAAG, so the outcome does not shift with the clock.
const std::int64_t VANDAAG = ole_dagnummer(2026, 12, 16);

struct Omgeving : bench_hulp::NieuweDatabase {
    Omgeving() : NieuweDatabase("agenda") {
        // One transaction around the whole fill, closed by the COMMIT in the last statement;
        // otherwise SQLite would commit each insert on its own.
        zeker(db.exec("BEGIN"));
        zeker(db.exec(bench_hulp::rijen_sql(db, "klanten", 2000, "KlantID, Bedrijfsnaam, GeboorteDatum",
                                            "n, 'Klant ' || n, date('1960-01-01', '+' || (n * 7) || ' days')")));
        // Invoices and quotes due over 17 years; every other invoice paid.
        zeker(db.exec(bench_hulp::kaarten_sql(
            db, 100000,
            "CardsHandle, MasterID, CardID, FullCardID, CardType, CardStatus, KlantID, VervalDatum, TotaalBedragInclBTW, Valuta",
            "n, n, n, 'F' || n, CASE WHEN n % 10 = 0 THEN 1 ELSE 0 END, CASE WHEN n % 10 = 0 THEN 2 ELSE 3 END, 1 + n % 2000, "
            "date('2010-01-01', '+' || (n % 6200) || ' days'), 121, 'EUR'")));
        // Pays the even cards their full 121, so the odd ones stay open. Due days repeat every
        // 6200 cards, an even number, so the cards of one day are either all paid or all open.
        zeker(db.exec("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, DatumVoldaan, BedragVoldaanVia) "
                      "SELECT CardsHandle, 121, '2020-01-01', '' FROM cards WHERE CardsHandle % 2 = 0"));

        auto reeks = [&](std::uint8_t patroon, double start, std::int64_t minuten) {
            RecurrenceInfo r;
            r.Patroon = patroon, r.DagSoort = patroon == 0 ? 1 : 0, r.WeekdagBits = 0b0101010;
            r.DagNummer = static_cast<std::int32_t>(ole_datum(dag_van(start)).dag);
            const auto blob = herhaling_naar_blob(r);
            zeker(db.uitvoeren("INSERT INTO calender (Caption, Start, Finish, Options, EventType, RecurrenceIndex, "
                               "RecurrenceInfo, ResourceID, State) VALUES ('Reeks', ?1, ?2, 2, 1, -1, ?3, ?4, 2)",
                               start, start + 0.04, Blob{blob}, Blob{RESOURCE_0}));
            // Read at once, because the reminder insert below changes SQLite's last id.
            const std::int64_t id = db.laatste_id();
            // A negative minuten means no reminder. Volgende lies that many minutes before the
            // start, in days: 10 / 1440.0 = 0.0069, where a whole 1440 would give 0.
            if (minuten >= 0)
                zeker(db.uitvoeren("INSERT INTO agendaherinneringen (ID, Minuten, Volgende, AfgehandeldTot) "
                                   "VALUES (?1, ?2, ?3, ?4)",
                                   id, minuten, start - minuten / 1440.0, VANDAAG - 20));
            return id;
        };
        std::vector<std::int64_t> reeksen;
        // The daily series begin on 1 to 28 December 2011 at 0.375 of a day, which is 09:00. The
        // first 30 get a reminder, as do 70 of the next 250: together the 100 on series.
        for (int i = 0; i < 50; ++i) reeksen.push_back(reeks(0, ole_dagnummer(2011, 12, 1 + i % 28) + 0.375, i < 30 ? 10 : -1));
        for (int i = 0; i < 250; ++i)
            reeksen.push_back(reeks(static_cast<std::uint8_t>(1 + i % 2), ole_dagnummer(2020, 1, 1) + i * 3 + 0.5, i < 70 ? 15 : -1));
        // 3 000 exception rows: every series ten, half moved a day on, half deleted.
        for (std::size_t i = 0; i < 3000; ++i) {
            // With 300 series, i = 901 gives series 1, round 3 and index 3 * 97 + 5 = 296. Rounds
            // lie 97 apart and i % 7 adds at most 6, so no series gets an index twice. As 300 is
            // even, one series holds either only type 3 rows or only type 4 rows.
            const std::int64_t ouder = reeksen[i % reeksen.size()];
            zeker(db.uitvoeren("INSERT INTO calender (Caption, Start, Finish, Options, EventType, ParentID, RecurrenceIndex, "
                               "ResourceID, State) SELECT Caption, Start + ?2 + 1, Finish + ?2 + 1, Options, ?3, ID, ?2, ResourceID, "
                               "State FROM calender WHERE ID = ?1",
                               ouder, static_cast<std::int64_t>(i / reeksen.size() * 97 + i % 7), i % 2 ? 3 : 4));
        }
        // The rest single appointments over twelve years, a few each day; 400 with a reminder.
        zeker(db.exec(bench_hulp::rijen_sql(
            db, "calender", 20000 - 3300, "Caption, Start, Finish, Options, EventType, RecurrenceIndex, ResourceID, State",
            "'Afspraak ' || n, 42000 + n * 0.27, 42000 + n * 0.27 + 0.05, 2, 0, -1, X'0C2000000F00000012010000003000', 2")));
        // The newest 400 start from about day 46401, after VANDAAG (46372), so their reminder
        // moment is still to come in BM_Herinneringen.
        zeker(db.exec("INSERT INTO agendaherinneringen (ID, Minuten, Volgende) SELECT ID, 15, Start - 15 / 1440.0 "
                      "FROM calender WHERE EventType = 0 ORDER BY ID DESC LIMIT 400"));
        zeker(db.exec("CREATE INDEX IF NOT EXISTS calender_parentid ON calender (ParentID); COMMIT; ANALYZE;"));
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

const Json WEEK{{"van", "2026-12-14"}, {"tot", "2026-12-20"}};
// Both ends count: 1 + 31 + 10 = 42 days. The due dates run out on 2026-12-22 with 16 cards on
// each of the last days, so WEEK finds 7 * 16 = 112 and MAAND 23 * 16 = 368.
const Json MAAND{{"van", "2026-11-30"}, {"tot", "2027-01-10"}};

void agenda_meten(benchmark::State& st, const Json& periode) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = agenda_op(o.db, periode, VANDAAG);
        // An empty answer counts as failed too, since it would be quick for the wrong reason.
        // error() is read only when r holds no value.
        if (!r || (*r)["items"].empty()) st.SkipWithError(r ? "geen items" : r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}

// The peer: the same calendar rows and due invoices read by SQLite with the statements the
// view runs (the open amount per invoice with its keys bound), every column stepped through,
// with nothing made of them.
void kaal_meten(benchmark::State& st, const Json& periode) {
    auto& o = omgeving();
    const std::int64_t v = static_cast<std::int64_t>(*ole_datum_lezen(periode["van"].get<std::string>()));
    const std::int64_t t = static_cast<std::int64_t>(*ole_datum_lezen(periode["tot"].get<std::string>()));
    // Single rows must overlap the period: for WEEK, Start < 46377 and Finish >= 46370. A series
    // only has to begin before the end, since its own Finish says nothing about later occurrences.
    // Exceptions come in whatever their date, because a moved one lies elsewhere than the day it
    // replaces.
    const std::string afspraken = "SELECT " + std::string(AFSPRAAK_KOLOMMEN) + " FROM " + std::string(AFSPRAAK_BRON) +
                                  " WHERE (CalenderResourceID IS NULL OR CalenderResourceID = '') AND ("
                                  "(IFNULL(EventType, 0) IN (0, 4) AND Start < ?2 + 1 AND Finish >= ?1) "
                                  "OR (EventType = 1 AND Start < ?2 + 1) OR IFNULL(EventType, 0) IN (3, 4))";
    const std::string facturen =
        "SELECT c.CardsHandle, c.CardType, c.FullCardID, k.Bedrijfsnaam, c.VervalDatum, c.TotaalBedragInclBTW, c.Valuta, "
        "c.KlantID FROM cards c CROSS JOIN klanten k ON k.KlantID = c.KlantID WHERE c.VervalDatum >= ?1 AND c.VervalDatum < ?2 "
        "AND ((c.CardType = 0 AND c.CardStatus NOT IN (5, 17)) OR (c.CardType = 1 AND c.CardStatus = 2))";
    const std::string open = "SELECT Openstaand FROM factuurstand WHERE KlantID = ?1 AND CardsHandle = ?2";
    for (auto _ : st) {
        std::int64_t n = 0;
        auto a = zeker(o.db.prepare(afspraken));
        a.binden(static_cast<double>(v), static_cast<double>(t));
        while (zeker(a.stap()))
            for (int c = 0; c < a.kolommen(); ++c) n += a.soort(c) == Kolomsoort::null ? 0 : 1;
        auto f = zeker(o.db.prepare(facturen));
        f.binden(ole_datum_tekst(v), ole_datum_tekst(t + 1));
        while (zeker(f.stap())) {
            for (int c = 0; c < f.kolommen(); ++c) n += f.soort(c) == Kolomsoort::null ? 0 : 1;
            if (f.geheel(1) != 0) continue;
            auto stand = zeker(o.db.prepare(open));
            stand.binden(f.geheel(7), f.geheel(0));
            if (zeker(stand.stap())) n += stand.getal(0) > 0;
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_AgendaWeek(benchmark::State& st) { agenda_meten(st, WEEK); }
void BM_Referentie_KaalWeek(benchmark::State& st) { kaal_meten(st, WEEK); }
void BM_AgendaMaand(benchmark::State& st) { agenda_meten(st, MAAND); }
void BM_Referentie_KaalMaand(benchmark::State& st) { kaal_meten(st, MAAND); }

void BM_Herinneringen(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        // 0.4 is 09:36: past the 08:50 reminder of a daily series at 09:00, but before the 11:45
        // one of a series at 12:00.
        auto r = agenda_herinneringen(o.db, VANDAAG + 0.4);
        if (!r || (*r)["items"].empty()) st.SkipWithError(r ? "geen herinneringen" : r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}

BENCHMARK(BM_AgendaWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Referentie_KaalWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgendaMaand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Referentie_KaalMaand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Herinneringen)->Unit(benchmark::kMillisecond);

}  // namespace
