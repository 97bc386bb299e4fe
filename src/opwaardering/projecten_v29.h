// Project tables as step 29 makes them: the project code column and the parts of a project with
// their budgets. Frozen with that step; later changes to these tables are later steps.
#pragma once

#include "db/db.h"

namespace vz {

// Adds `projecten`.`Code` when missing and creates `projectonderdelen` and its index when
// missing. Runs inside the caller's transaction. Failure: "Projecten: " (in the current
// language) and SQLite's text.
Uitkomst<void> projecten_tabellen_v29(Db& db);

}  // namespace vz
