// The reading side of the hours module: the lists of a period, what a customer still has to
// be invoiced, a customer's locations and rate, and the choices of the hours screen. Nothing
// here writes.
//
// Lists are `Tabel`s (kern/tabel.h) whose column names are the aliases below. Dates come twice
// where a list needs both: `Datum` as a day number (days since 30 December 1899, for the
// screen's date formatter) and `Dag` as the stored "YYYY-MM-DD". `Factuur` is the invoice
// number (`FullCardID`, else `CardID`, else empty); `Stand` is 1 invoiced, 2 not billable,
// 0 to invoice.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "kern/tabel.h"
#include "kern/uitkomst.h"

namespace vz {

class Db;

// The bounds `van` and `tot` trimmed; absent, not a text or empty: "0001-01-01" and
// "9999-12-31". Compared as texts with the stored dates.
std::pair<std::string, std::string> uren_periode(const Json& args);

// The entries and the trips of uren_lijst between the bounds, newest first.
Uitkomst<Tabel> uren_tabel(Db& db, const std::string& van, const std::string& tot);
Uitkomst<Tabel> ritten_tabel(Db& db, const std::string& van, const std::string& tot);

// {uren, ritten, open}: the entries and trips of the period (newest first) and, over all
// dates, per customer the billable hours, business kilometres and amount not yet invoiced.
Uitkomst<Json> uren_lijst(Db& db, const Json& args);

// {klant, uren, ritten}: one customer's billable entries and trips (with business kilometres)
// not yet invoiced, oldest first.
Uitkomst<Json> uren_open(Db& db, std::int64_t klant);

// {locaties, tarief}: the locations of `klantId` (main location, then invoice address, then the
// rest) and the rate for that customer, `projectId` and `medewerkerId`.
Uitkomst<Json> uren_klant(Db& db, const Json& args);

// {klanten, projecten, medewerkers, klanttarieven, config, btw, producten, eigenAdres,
// laatsteRit, standen, kentekens}.
Uitkomst<Json> uren_keuzes(Db& db);

}  // namespace vz
