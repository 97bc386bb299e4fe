// The calendar's tables as steps 13 to 15 make them: the legacy `calender` and the labels,
// reminders and settings. Frozen with those steps: later changes to these tables are later
// steps, never an edit of this text. The completion of the schema (aanvullen.h) makes them
// from here too, in a file that lacks one of them.
#pragma once

#include "db/db.h"

namespace vz {

// Creates whatever calendar table is missing, fills a new label table with the ten default
// labels (named in the current language) and gives a legacy `calender` its LabelID column.
// Existing tables and rows are left untouched. Failure: "Agenda: " and SQLite's text.
Uitkomst<void> agenda_tabellen_v13(Db& db);

}  // namespace vz
