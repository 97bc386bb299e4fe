// The one-row settings tables (`config`, `reportsettings`, `klantmandatoryfields`,
// `autofillklanten`) and the helpers that keep them usable on a database of any age.
//
// Their columns grew over the years; opening a file adds the missing ones with their defaults
// (opwaardering/aanvullen.h), but a database taken over from an older version may still lack
// the row. These helpers insert the one row when a table is empty, read one number with a
// fallback and write one column from a JSON value. Readers never fail on an older database: a
// missing table, column, row or value gives the caller's default.
//
// Contract on names: every table and column name passed in is one of the program's own
// fixed names (the lists of the preferences and document options in bedrijf/, or a constant
// at the call site). They are written into the statement text; a name that came from a request must
// never reach these functions.
//
// All functions work on the caller's connection, inside the caller's transaction when there
// is one, and take no lock; the caller holds the database state lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// One column as SQLite describes it (PRAGMA table_info).
struct KolomInfo {
    std::string naam;
    std::string soort;                    // declared type, lower-cased
    std::optional<std::string> standaard;  // declared default as written in the schema
    bool sleutel = false;                  // part of the primary key
};

// The columns of a table in schema order; an absent table gives an empty list.
Uitkomst<std::vector<KolomInfo>> kolommen_lezen(Db& db, std::string_view tabel);

// Inserts one row when the table has none; a table that has its row keeps it as it is.
// Columns with a declared default are left to SQLite; a column of `config` or `reportsettings`
// whose preference or document option starts switched on (or at another number: four decimals
// for prices, numbering method 3, a payment term of 30 days) gets that value; every other
// column that is not part of the key gets '' (text types) or 0, so a row fits the older tables
// whose columns are NOT NULL without defaults.
Uitkomst<void> instellingenrij_zorgen(Db& db, std::string_view tabel);

// Inserts one row into a table of one row per key (the per-language texts of `reportlanguage`):
// `sleutelkolom` gets `sleutel`, its memo columns (blobs) stay NULL, every other column gets
// its value as in instellingenrij_zorgen.
Uitkomst<void> instellingenrij_invoegen(Db& db, std::string_view tabel, std::string_view sleutelkolom,
                                        std::int64_t sleutel);

// The stored value as a whole number (a real cut toward zero, saturating), together with the
// value as a real. NULL, text, blob, no row, a missing table or column and any failure give
// {standaard, 0.0}. Never fails.
struct InstellingGetal {
    std::int64_t geheel;
    double reeel;
};
InstellingGetal instelling_getal_lezen(Db& db, std::string_view tabel, std::string_view kolom,
                                       std::int64_t standaard);

// Stores a JSON value in the column of every row: an integer in the signed 64-bit range as an
// integer, any other number as a real, a text as text, anything else as NULL. Callers turn
// true/false into 1/0 first.
Uitkomst<void> kolom_bijwerken(Db& db, std::string_view tabel, std::string_view kolom, const Json& waarde);

// An integer as it is (above the signed range: the largest value); a fraction rounded half
// away from zero and saturated; true 1, false 0; null, texts, lists and objects nothing.
std::optional<std::int64_t> json_geheel_getal(const Json& v);


}  // namespace vz
