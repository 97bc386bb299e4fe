// Recurring invoice schedules: the schedule record, its period arithmetic and period labels.
//
// A schedule (`factuurplanning`) stands for an invoice that comes back every period. Period n
// starts Anker + n × Elke units; periods follow each other without gap or overlap. Stap is the
// number of the next period to deal with; every period already dealt with has one row in
// `factuurplanninggemaakt` (made, or skipped). Nothing is made by itself: the lists show which
// periods are due and the user makes or skips them in order.
//
// Invariants kept here:
//   - every bound is computed from Anker in constant time, never from the previous period, so a
//     monthly schedule from the 31st keeps returning to the 31st where the month has one;
//   - a bound that cannot be computed (overflow, a date outside 0000-01-01 .. 9999-12-31, the
//     range that "%Y-%m-%d" writes and SQLite reads back) is none, never a failure: each caller
//     treats none as the absence of that period;
//   - the due periods are a run of consecutive numbers that begins at Stap, at most 60.
//
// The tables are made by the upgrade step 35 -> 36; this module never makes them, and a
// database without `factuurplanning` simply has no schedules. Everything runs on the caller's
// connection under the database lock the dispatcher holds; nothing here writes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/plaatshouders.h"
#include "kern/uitkomst.h"

namespace vz {

using Datum = std::chrono::year_month_day;

// One schedule as the schedule query reads it (fifteen values, in this order).
struct Planning {
    std::int64_t planning_id = 0;
    std::int64_t cards_handle = 0;  // the base invoice
    std::string naam;
    std::string eenheid;  // "dag", "week", "maand" or "jaar"
    std::int64_t elke = 1;
    Datum anker{};  // a stored text that is no date reads as 1970-01-01
    std::int64_t stap = 0;
    std::optional<Datum> eind_datum;
    std::optional<std::int64_t> max_aantal;
    std::int64_t eerder_gemaakt = 0;
    std::int64_t vooraf = 0;
    bool achteraf = false;
    bool gepauzeerd = false;
    std::string opmerkingen;
    std::int64_t gemaakt = 0;  // made periods (skipped ones do not count)
};

// ---------------------------------------------------------------- dates

// At least 10 bytes whose first 10 are "YYYY-MM-DD" naming a real date; the rest is ignored.
std::optional<Datum> iso_datum_lezen(std::string_view tekst);
std::string iso_datum(const Datum& d);
// Today's local date as the computer holding the database sees it; "datum" when unreadable.
Uitkomst<Datum> planning_vandaag(Db& db);

// ---------------------------------------------------------------- reading schedules

// The schedule query's fifteen columns; a column of the wrong type is a failure.
Uitkomst<Planning> planning_rij_lezen(const Stmt& rij);
// "Deze planning bestaat niet (meer)." in the thread's language.
std::string planning_bestaat_niet();
// planning_bestaat_niet() when no schedule has that number.
Uitkomst<Planning> planning_laden(Db& db, std::int64_t planning_id);
// All schedules by name (without regard to case), then number; none without the table.
Uitkomst<std::vector<Planning>> planningen_laden(Db& db);

// ---------------------------------------------------------------- derived values

// MaxAantal − EerderGemaakt − gemaakt, only when MaxAantal is set.
std::optional<std::int64_t> planning_nog(const Planning& p);
// EerderGemaakt plus the made periods.
std::int64_t planning_gemaakt_totaal(const Planning& p);
// Maximum reached, next start not computable, or EindDatum before the next start.
bool planning_afgelopen(const Planning& p);

// ---------------------------------------------------------------- period arithmetic

std::optional<Datum> periode_begin(const Planning& p, std::int64_t n);
std::optional<Datum> periode_einde(const Planning& p, std::int64_t n);
// The day period n falls due: its start (in arrears: the day after its end) less Vooraf days.
std::optional<Datum> periode_beurt(const Planning& p, std::int64_t n);
// The periods due on `vandaag`: Stap, Stap + 1, ... (at most 60, at most the remaining count).
std::vector<std::int64_t> perioden_aan_de_beurt(const Planning& p, const Datum& vandaag);
// Their number, found in a few probes instead of one per period (the lists count them for
// every schedule).
std::size_t aantal_aan_de_beurt(const Planning& p, const Datum& vandaag);

// ---------------------------------------------------------------- labels

// The label of a period in the thread's language: a month, a quarter, a half year, a year,
// or "{van} t/m {tot}" with both days as long dates.
std::string periode_tekst(std::string_view eenheid, std::int64_t elke, const Datum& begin, const Datum& einde);
// The month's name in the thread's language ("januari", "January", "Januar").
std::string maandnaam(const Datum& d);
// PERIODE, PERIODEVAN, PERIODETOT, PERIODEMAAND, PERIODEKWARTAAL, PERIODEJAAR for period n,
// in the thread's language; none when the period has no computable bounds.
std::optional<Plaatshouders> periode_plaatshouders(const Planning& p, std::int64_t n);

}  // namespace vz
