// Dates of payments and bank bookings: "%Y-%m-%d" texts naming a real day.
//
// The tables check their date columns with `date(x) = x`, which SQLite also passes for
// "2024-02-30"; every writer of a payment date or a booking date therefore checks the text
// here first, so that no impossible day is ever stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vz {

// A text of the form year-month-day (a four-digit year from 0001, month and day of one or two
// digits) naming a real day of the Gregorian calendar, written zero-padded ("2024-2-9" gives
// "2024-02-09"); nothing for anything else ("31-12-2024", "2024-02-30", " 2024-01-01").
std::optional<std::string> datum_lezen(std::string_view tekst);

// Exactly "YYYY-MM-DD" (ten characters) naming a real day.
bool iso_datum_geldig(std::string_view tekst);

// Today's date on this computer's clock, local time, as "YYYY-MM-DD".
std::string vandaag_lokaal();

}  // namespace vz
