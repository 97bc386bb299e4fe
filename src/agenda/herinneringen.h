// The reminders that are due, and closing or snoozing them. The state lives in
// `agendaherinneringen`, so every workstation shows the same reminders and one that a user
// closes is closed for all.
//
// A single appointment or changed occurrence is due while its Volgende lies at or before now.
// A series gives at most one reminder at a time: Volgende gates the whole series, and which
// occurrence is due follows from AfgehandeldTot (the last handled day), the lead and the
// expansion from the day after that up to 15 days ahead; today's occurrence goes before older
// unhandled ones.
#pragma once

#include <cstdint>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// {aan, items}: the due reminders as agenda items in ascending order of their start, at the
// moment `nu` (a local day number with the time of day, agenda_nu).
Uitkomst<Json> agenda_herinneringen(Db& db, double nu);
// {actie: "sluiten" | "uitstellen", items: [{id, start}], minuten}: gives the ids written, in
// the order of the items; items whose appointment or reminder is gone are passed over.
Uitkomst<std::vector<std::int64_t>> agenda_herinnering(Db& db, const Json& args, double nu);

}  // namespace vz
