// The calendar's tables: the legacy `calender` and the module's own labels, reminders and
// settings.
#pragma once

#include "db/db.h"

namespace vz {

// Creates whatever calendar table is missing, fills a new label table with the ten default
// labels (named in the current language) and gives a legacy `calender` its LabelID column.
// Existing tables and rows are left untouched. Failure: "Agenda: " and SQLite's text.
Uitkomst<void> agenda_tabellen_maken(Db& db);

}  // namespace vz
