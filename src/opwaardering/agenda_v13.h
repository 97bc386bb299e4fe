// The calendar's tables as steps 13 to 15 make them: the legacy `calender` and the labels,
// reminders and settings. Frozen with those steps: the calendar module keeps its own tables
// up to date by later steps, never by editing this text.
#pragma once

#include "db/db.h"

namespace vz {

// Creates whatever calendar table is missing, fills a new label table with the ten default
// labels (named in the current language) and gives a legacy `calender` its LabelID column.
// Existing tables and rows are left untouched. Failure: "Agenda: " and SQLite's text.
Uitkomst<void> agenda_tabellen_v13(Db& db);

}  // namespace vz
