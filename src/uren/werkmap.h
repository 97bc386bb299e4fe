// The hours and trips of a period as a workbook model (uitwissel/xlsx.h): a sheet of hours and
// a sheet of trips, oldest first, with typed columns, titles in the request's language and a
// bold total row. The Excel export takes its sheets; nothing is written.
#pragma once

#include <optional>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

class Db;

// `van`, `tot` as the lists read them; `klantId`, `projectId` above 0 keep only that customer's
// or project's entries. {naam, bladen: [hours, trips]}, or the message of a failed list.
Uitkomst<Json> uren_export(Db& db, const Json& args);

// The ISO 8601 week of a "YYYY-MM-DD" date (2024-12-30 is week 1, 2021-01-03 week 53); nothing
// for a text that names no date.
std::optional<int> iso_week(std::string_view datum);

}  // namespace vz
