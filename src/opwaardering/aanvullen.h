// The completion of the schema: the tables and columns the screens rely on beside those the
// upgrade steps made.
//
// Some tables and columns never belonged to a numbered step: the settings columns of
// `config`, `reportsettings` and `reportlanguage` that grew one screen at a time, the one-row
// tables `email`, `klantmandatoryfields` and `autofillklanten`, the table of refused Peppol
// attempts `peppolpogingen`, the Mollie and payment-method tables, whose definitions the
// steps 19 -> 20 and 22 -> 23 also use, the lists' indexes (among them the calendar's), and
// what the calendar, the web shop and the labels once made on first use: their tables as
// steps 13 to 15, 32 and 31 make them, with the conversion of the older web-shop plug-in's
// tables (a conversion that fails refuses the opening, as it fails step 32) and the labels'
// built-in formats and default settings. They are made here, after the last
// step, at every opening of a file and at the end of every new or taken-over file, so that
// the tables of a file never depend on which screens were opened; the modules themselves
// never change the schema.
//
// The version number is not touched: stored files and the peers of a network read version 39
// whether or not this ran. Every object is looked for first and only what is missing is made,
// with the same definition the screens used, so a file that already has everything (made by
// an earlier run, or by a screen of an older program) is left exactly as it was and sees no
// schema statement at all (the step passes on a connection whose schema is locked), and two
// runs give what one gives. A settings table that the file lacks altogether is left out (only a
// file that is no database of this program lacks `config`).
//
// Runs inside the caller's transaction when there is one; takes no lock.
#pragma once

#include <string_view>

#include "db/db.h"

namespace vz {

// Makes whatever of the above the file lacks. Nothing or the first failure's text.
Uitkomst<void> schema_aanvullen(Db& db);

// Adds the column with the declared type (e.g. "INTEGER DEFAULT 1") when the table has no
// column of that name (compared without regard to case, as SQLite compares names). Table and
// column are the program's own fixed names.
Uitkomst<void> kolom_toevoegen_als_ontbreekt(Db& db, std::string_view tabel, std::string_view kolom,
                                             std::string_view soort);

}  // namespace vz
