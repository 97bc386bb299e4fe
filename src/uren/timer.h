// The timers: at most one per owner (the caller's name), a row of `urentimers` that outlives
// the program, turned into an hours entry when it stops.
//
// The start is kept as the moment in universal time, so that a change of summer time while
// the timer runs, or a start in the hour that the autumn change repeats, neither stretches
// nor shortens it; it is shown and booked in local time. `nu` is the current moment in Unix
// seconds (the services' clock).
#pragma once

#include <cstdint>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

class Db;

// Starts the caller's timer, or gives the running one the new customer, location, project,
// employee and description while it keeps its start. The reply is that of uren_timer.
Uitkomst<Json> uren_timer_start(Db& db, const Json& args, std::string_view naam, std::int64_t nu);

// The caller's timer: {start (local "%Y-%m-%d %H:%M:%S"), klantId, klant, locatieId,
// projectId, project, medewerkerId, omschrijving, seconden}, or null.
Uitkomst<Json> uren_timer(Db& db, std::string_view naam, std::int64_t nu);

// Stops the caller's timer in one transaction: `opslaan` false discards it ({uur: null});
// otherwise the elapsed minutes, rounded up to the settings' step and at most 1440, become an
// hours entry from the local start ({uur: {id, minuten}}). Without a timer: {id: null}. A
// refused entry leaves the timer running.
Uitkomst<Json> uren_timer_stop(Db& db, const Json& args, std::string_view naam, std::int64_t nu);

}  // namespace vz
