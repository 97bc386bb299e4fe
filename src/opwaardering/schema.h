// The base structure every database file starts from, and the fixed reference rows.
//
// The base structure is the newest structure of the older product ("32.1.1.1.QZ"): 101 tables
// and 88 indexes in that product's own style (declared types such as varchar(n), BOOLEAN and
// decimal(13,4); day numbers for dates; nearly every column NOT NULL without a default). Every
// new database file runs it once into an empty file, copies legacy rows into it (none for an
// empty database), then the customer step takes it to version 2 and the runner to the newest.
// The script sets no schema version and holds no view, trigger, CHECK or STRICT table; it is
// kept exactly once, here, for the takeover, the new-database road and the tests alike.
//
// Text layout: a comment line naming the legacy version, an empty line, the CREATE TABLE
// statements in ascending name order (lines inside a table body end in CR LF, as the older
// product wrote them), then the CREATE INDEX statements. SQLite reads both line ends.
//
// The fixed reference rows (countries, document statuses and kinds, intervals, payment methods,
// VAT rates, currencies, units ...) are one JSON object: per table
//   {"kolommen": [...], "rijen": [[...], ...], "sleutel": key column or null,
//    "soort": "vast" | "aanvullen" | "als_leeg"}
// "vast" replaces rows with the same key, "aanvullen" adds rows where they do not collide with a
// key or unique index, "als_leeg" fills a table only when it is empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"

namespace vz {

// The base script: one batch of constant SQL, to run into an empty database file.
std::string_view basisstructuur_sql();

// The fixed reference rows as a JSON text (form above).
std::string_view vaste_tabellen_json();

// Applies the fixed rows to every table of the data that the database has (names compared in
// lower case), in ascending table order, inside the caller's transaction. A row that cannot be
// inserted ends that table with one line "{t} (standaard): {e}" (in the thread's language) in
// the returned list; preparing a statement that fails ends everything with SQLite's text.
Uitkomst<std::vector<std::string>> vaste_tabellen_toepassen(Db& db);

}  // namespace vz
