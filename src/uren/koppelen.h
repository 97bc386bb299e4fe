// Linking documents and expenses to projects in bulk, the choice lists of the part editor and
// parts proposed from a quote. Database failures are `projectfout`, the tables' own failures
// the table query's text.
#pragma once

#include <cstdint>
#include <optional>

#include "kern/uitkomst.h"

namespace vz {

class Db;
struct Tabel;

// What could still be linked to the project: {documenten, uitgaven}, two tables.
Uitkomst<Json> project_kandidaten(Db& db, std::int64_t project);

// `project` (a whole number above 0 links, anything else unlinks), `documenten` and `uitgaven`
// (arrays of numbers). Documents still being created are passed over. Reply {id, documenten,
// uitgaven} with the numbers of rows really changed.
Uitkomst<Json> project_koppelen(Db& db, const Json& args);

// {productgroepen, producten, kostenplaatsen, offertes}: the part editor's choices; the
// quotes and order confirmations are those of the customer.
Uitkomst<Json> project_onderdeelkeuzes(Db& db, std::optional<std::int64_t> klant);

// Proposed parts with budgets from the lines of a quote or order confirmation, one per
// product group; nothing is written.
Uitkomst<Json> project_uit_offerte(Db& db, std::int64_t cards_handle);

// The projects as a choice list: open ones first, then by name.
Uitkomst<Json> project_keuzes(Db& db);

// Document rows (CardsHandle in column 0, CardStatus in 2, StatusText in 3, the customer in
// `klant_kolom`) get the status of the view `factuurstand` where it has one, with its
// `cardstatus` text. Every opened file has the view (the upgrade makes it).
Uitkomst<void> stand_invullen(Db& db, Tabel& t, std::size_t klant_kolom);

}  // namespace vz
