// The calendar's tables: the legacy `calender` of appointments, series and exceptions, and
// the module's own labels (`agendalabels`), reminders (`agendaherinneringen`) and switches
// for everybody (`agendainstellingen`, one row).
//
// The upgrade makes them (steps 13 to 15, frozen there); the calendar keeps its own ensure
// for what a database still lacks, run first by every calendar opdracht: a table made by an
// older build, a legacy `calender` without LabelID, the index on calender(ParentID) with
// which the exception rows of a series are found. Only what is missing is made, so a
// complete database sees no schema statement at all.
#pragma once

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// Makes whatever is missing: a new label table gets the ten default labels named in the
// request's language (never translated afterwards; labels deleted later do not come back),
// the settings row (1, 1, 0, 1) is made when absent. Runs inside the caller's transaction
// when there is one and never begins one. A connection that refuses schema changes is not
// given the index. Failure: "Agenda: " and the database's message.
Uitkomst<void> agenda_tabellen_maken(Db& db);

}  // namespace vz
