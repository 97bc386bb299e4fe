// The agenda view: everything of one period that the program knows itself — appointments with
// every series expanded and its changed and deleted occurrences applied, the due dates of open
// invoices and offered quotes, customers' birthdays — with the calendars' switches and the
// labels. Google items are fetched by the screen apart.
#pragma once

#include <cstdint>

#include "db/db.h"
#include "kern/diensten.h"
#include "kern/uitkomst.h"

namespace vz {

// A period holds at most this many days (the expansion's work is bounded by it).
inline constexpr std::int64_t AGENDA_MAX_DAGEN = 401;

// {van, tot} (ISO dates; a time after them is dropped) -> {van, tot, items, agendas, labels}.
// `vandaag` is today's day number: due dates before it are "verlopen".
Uitkomst<Json> agenda_op(Db& db, const Json& args, std::int64_t vandaag);

// The local time of the clock as a day number (the fraction the local time of day).
double agenda_nu(const Klok& klok);

}  // namespace vz
