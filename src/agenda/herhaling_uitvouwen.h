// The occurrences of a series that touch a window of days.
//
// A series stores only its first appointment and its pattern (herhaling.h). Its occurrences
// are numbered from the series' first occurrence on, starting at 0, whatever window is asked
// for: the exception rows of a series (EventType 3 and 4) keep that number in
// RecurrenceIndex, also those of series taken over from the legacy calendar. The odd cases
// of the rules below are therefore kept exactly as they are: the first monthly day taken in
// the start's month even when it lies before the start (it is occurrence 0), the one-year move
// of a yearly first day that lies before the start, and the end after 200,000 candidates.
//
// Pure computation: no state, no failure, safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "agenda/herhaling.h"

namespace vz {

struct Keer {
    std::int64_t index = 0;  // the occurrence number, 0 for the series' first
    double start = 0;        // its day plus the series' time of day
    double eind = 0;         // its start plus the series' duration

    bool operator==(const Keer&) const = default;
};

// No series has more than this many candidates (numbers 0 to 199,999).
inline constexpr std::int64_t MAX_KEREN = 200000;

// The occurrences of the series (its record, Start and Finish) that touch the days van..tot
// (both included): those whose day lies at most tot (and not after the end day) and that
// reach van. In ascending order of number, which is also the order of the days. A series
// whose start lies beyond 2^53 days from day 0 (where a day number is no longer exact) has
// none.
std::vector<Keer> herhaling_uitvouwen(const RecurrenceInfo& r, double start, double eind, std::int64_t van,
                                      std::int64_t tot);

// The same by walking every candidate from the first one: the plain form of the rules, which
// the window skip of herhaling_uitvouwen must match number for number.
std::vector<Keer> herhaling_uitvouwen_stapsgewijs(const RecurrenceInfo& r, double start, double eind,
                                                  std::int64_t van, std::int64_t tot);

// The day a monthly or yearly pattern picks in a month (DagNummer n, DagSoort k):
//   k 0      the n-th day, a day past the month's end giving its last day (n below 1 not raised);
//   k 1      the n-th day (not cut to the month), n 5 the month's last day;
//   k 2, 3   the max(n, 1)-th working / weekend day from the 1st on, n 5 the last of the month;
//   k 4..10  the n-th Sunday .. Saturday, the fourth when a fifth is asked for and missing.
// None for a month outside 1..12 or k of 11 or more.
std::optional<std::int64_t> nde_dag_van_maand(const RecurrenceInfo& r, std::int64_t jaar, std::int64_t maand);

}  // namespace vz
