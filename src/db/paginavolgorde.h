// The order in which the page sorts a list's column, for a first screenful chosen here.
//
// The page sorts a text column with Intl.Collator('nl', {numeric: true, sensitivity: 'base'})
// (numbers by value, case and accents alike), a text of only a-z, digits, space, '.' and '-'
// by a key of its own that orders as that collator does (`snel_sleutel`, the page's
// `_snelSleutel`), and a number column by Number(value) || 0; rows that compare equal keep the
// place they had in the list, in either direction. A first screenful read on its own is only
// the head of what the page shows when it is chosen in that same order: the comparison below
// is the page's, with ICU's collator (the library Chromium's own is) set as the page sets its
// own. It is never registered on a connection, in an index or in the schema: a file stays
// openable by any SQLite.
//
// Thread-safe: the collator is opened once and only compared with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"

namespace vz {

// The page's key for a text (UTF-8) whose plain byte order is the collator's, or nothing for
// a text outside what the key covers.
std::optional<std::string> snel_sleutel(std::string_view s);

// -1, 0 or 1 as the page compares two texts (UTF-8): by their keys when both have one, else
// by the collator.
int paginavolgorde_vergelijk(std::string_view a, std::string_view b);

// How a list's first screenful is ordered: as the list comes, or sorted on a column of texts
// or of numbers.
enum class Kopvolgorde { lijst, tekst, getal };
struct Kop {
    std::vector<std::int64_t> nummers;  // the first rows' record numbers, in the page's order
    std::size_t aantal = 0;             // the rows of the whole list (when counted)
};
// The first `n` rows of a list as the page shows them: `sql` (a constant without parameters)
// gives every row of the list, as its record number and (unless `volgorde` is `lijst`) its
// value of the column sorted on, as the list gives it. The list's own order is that of its
// record numbers: rows of equal values keep it, so the statement may give them in any order,
// except for `lijst`, which takes the first `n` as they come. Without `tellen`, a list in its
// own order is read no further than its first `n` rows, and `aantal` is not counted: a first
// screenful that never waits for every row of a large list.
Uitkomst<Kop> kop_kiezen(Db& db, std::string_view sql, Kopvolgorde volgorde, int richting, std::size_t n,
                         bool tellen = true);
// The same first rows of a list sorted on a column of texts, not counted, where `sql` reads the
// list from an index on the column's own bytes (SQLite's plain order), so that a condition on
// a range of values reads that range alone: the rows are read a range of shared beginnings at
// a time, from the first in the page's order, until the first rows are among them (a large
// list is then read no further than a few of its rows past them); a list whose beginnings do
// not tell its order is weighed whole.
Uitkomst<Kop> kop_kiezen_op_index(Db& db, std::string_view sql, int richting, std::size_t n);

}  // namespace vz
