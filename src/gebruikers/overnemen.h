// Taking over the older product's sign-in accounts (`loginusers`, with the refused items of
// each account in `loginual`) as users and roles of this program. Runs inside the upgrade
// step that makes the tables, once per database; start-up hands it to that step.
#pragma once

#include <cstdint>
#include <vector>

#include "db/db.h"

namespace vz {

// The number of users taken over, or the database's error text.
Uitkomst<std::int64_t> gebruikers_overnemen(Db& db);
// The rights of a set of refused item numbers, as the stored JSON value.
Json loginual_rechten(const std::vector<std::int64_t>& items);

}  // namespace vz
