// The read side of the recurring invoice schedules: the list of all schedules with their
// state, one schedule with its coming periods, history and period codes, every period due now
// over all schedules, and the three figures of the start screen. Nothing here writes.
//
// Each call reads today's date once (planning_vandaag) and uses it for every schedule; the
// variants that take `vandaag` are the same work on a given day. One schedule costs two small
// queries (base invoice facts, last invoice); the lists and the figures read those of all
// schedules in one statement each. Period arithmetic is constant-time and a schedule's due
// periods are counted in a few probes; the lists are bounded per schedule (60 due periods,
// 6 coming periods, 200 history entries).
//
// A failure of any query or row ends the whole answer with its text; nothing partial is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "termijnen/planning.h"

namespace vz {

// What a schedule shows of its base invoice (a `cards` row that counts nowhere).
struct PlanningBasis {
    std::int64_t klant_id = 0;
    std::string klant;  // Bedrijfsnaam, else VolledigeNaam, else ""
    std::optional<std::int64_t> company_id;
    std::string bedrijf;
    double excl = 0;
    double incl = 0;
    std::string valuta;
    std::int64_t regels = 0;  // item lines (no text lines, no other kinds)
};

struct PlanningDashboard {
    std::int64_t perioden = 0;  // due periods
    double bedrag = 0;          // their amount excluding VAT
    std::int64_t lopend = 0;    // schedules neither paused nor ended
};

Uitkomst<PlanningBasis> planning_basisgegevens(Db& db, std::int64_t cards_handle);

// "Elke maand", "Elk kwartaal", "Elke 12 maanden", ... in the thread's language.
std::string schema_tekst(std::string_view eenheid, std::int64_t elke);
// "afgelopen", "gepauzeerd", "aanDeBeurt" or "actief".
std::string planning_status(const Planning& p, const Datum& vandaag);
// The six period codes as [ "[*CODE*]", explanation ] pairs.
Json periodecodes();

// One row of the history query (Periode, PeriodeTot, Overgeslagen, CardsHandle, number, date,
// incl, -, Moment, Door) with the status text of its invoice ("" without one) as a history
// entry. The label uses the schedule's current unit and interval over the first ten
// characters of Periode and PeriodeTot, or the stored Periode when either is no date.
Uitkomst<Json> planning_historieregel(const Stmt& rij, std::string_view status, std::string_view eenheid,
                                      std::int64_t elke);

// The schedule object of the lists.
Uitkomst<Json> planning_samenvatting(Db& db, const Planning& p, const Datum& vandaag);

// The opdrachten.
Uitkomst<Json> planningen(Db& db);
Uitkomst<Json> planningen_op(Db& db, const Datum& vandaag);
Uitkomst<Json> planning_detail(Db& db, std::int64_t planning_id);
Uitkomst<Json> planning_detail_op(Db& db, std::int64_t planning_id, const Datum& vandaag);
Uitkomst<Json> planning_aan_de_beurt(Db& db);
Uitkomst<Json> planning_aan_de_beurt_op(Db& db, const Datum& vandaag);

// planning_aan_de_beurt in two steps: what it reads (the day, and each schedule with due
// periods with its base invoice's facts and their number), then the answer built from that
// alone. The arm holds the database lock for the reading only; the rows, thousands on a large
// file, are built after it let go, so other opdrachten need not wait for them.
struct PlanningBeurt {
    Planning planning;
    PlanningBasis basis;
    std::size_t aantal = 0;  // its due periods, Stap onwards
};
struct PlanningBeurten {
    Datum vandaag;
    std::vector<PlanningBeurt> planningen;  // in the schedules' order
};
// Without `met_bases` the base invoices are not read (each schedule's `basis` stays empty): the
// number of due periods does not depend on them.
Uitkomst<PlanningBeurten> planning_beurten_lezen(Db& db, bool met_bases = true);
Uitkomst<PlanningBeurten> planning_beurten_lezen_op(Db& db, const Datum& vandaag, bool met_bases = true);
// Without `met_rijen` only {perioden, planningen, vandaag}, read without the bases: the start
// question shows only the number.
Json planning_beurten_antwoord(const PlanningBeurten& gelezen, bool met_rijen = true);

// The scheduling figures of the dashboard; a negative filter takes every company, else only
// the schedules whose base invoice belongs to that company.
Uitkomst<PlanningDashboard> planning_dashboard(Db& db, std::int64_t bedrijf);
Uitkomst<PlanningDashboard> planning_dashboard_op(Db& db, std::int64_t bedrijf, const Datum& vandaag);

}  // namespace vz
