// Calendar day numbers of the `calender` table and the texts the screens exchange for them.
//
// A day number is a double counting days since 30 December 1899 (day 0); its fraction is the
// local time of day (0.5 is noon). Dates are proleptic Gregorian; no time zone is stored. The
// calendar arithmetic itself is kern/kalender's, shared with the dump reader and the workbook
// writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kern/kalender.h"

namespace vz {

// The day of a value: floor(x + 1e-8) as a signed 64-bit integer, saturating at both ends,
// NaN giving 0. The tolerance makes a value a hair below midnight count for the next day.
std::int64_t dag_van(double x);
// Weekday of a day: 0 Sunday, 1 Monday ... 6 Saturday (day 25565 is Sunday 28 December 1969).
int weekdag(std::int64_t dag);

// The whole day number of a date. A day past the month's end runs on into the next month
// (31 February gives 3 March); a month outside 1..12 carries into the years around it.
std::int64_t ole_dagnummer(std::int64_t jaar, std::int64_t maand, std::int64_t dag);
// "YYYY-MM-DD" with an optional time "THH:MM" (any separator; seconds and an offset after the
// minutes are not read); white space around it is ignored. Month 1..12, day 1..31 (running on
// past the month's end), hour 0..23, minute 0..59. Unreadable: nothing.
std::optional<double> ole_datum_lezen(std::string_view tekst);
// The civil date of a whole day number (days beyond 2^53 from day 0 are taken as that far).
KalenderDatum ole_datum(std::int64_t dag);
// The civil date of a whole day number: YYYY-MM-DD.
std::string ole_datum_tekst(std::int64_t dag);
// The date and time to the nearest minute: YYYY-MM-DDTHH:MM (46372.999999 gives the next
// day at 00:00).
std::string ole_tijd_tekst(double x);

}  // namespace vz
