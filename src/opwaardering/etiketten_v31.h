// Label formats and label settings: the two tables of the labels module as step 31 makes them.
#pragma once

#include "db/db.h"

namespace vz {

// Creates both tables (index, triggers) where missing and adds the built-in formats and the
// default settings rows without touching rows that are there.
Uitkomst<void> etiketvellen_v31(Db& db);

// Runs etiketvellen_v31 unless both tables exist: the completion of the schema at every opening.
Uitkomst<void> etiket_tabellen_zeker(Db& db);

}  // namespace vz
