// Reading one cell of an import sheet: its text, the folded form under which headers and
// words are compared, and its value as yes/no, as a number or as a date.
//
// A cell is one JSON value as the workbook reader or the screen gives it: text, number,
// boolean or null. A text holding bytes that are not UTF-8 (a damaged file) is read with
// each such byte as U+FFFD, so nothing after it can cut a character in two.
//
// Pure functions: no state, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

// null "", true "1", false "0"; a whole number below 10^15 in magnitude as its digits
// (12.0 gives "12"); any other number in its shortest JSON form; a text trimmed of white
// space; an array or object as its compact JSON text.
std::string cel_tekst(const Json& cel);
// An optional "+" and 1 to `max_cijfers` ASCII digits, nothing else (a row number, a part
// of a date); nothing for any other text.
std::optional<std::int64_t> plus_getal_lezen(std::string_view s, std::size_t max_cijfers);
// The member `sleutel` of `o` when it is a text, else the empty text (also for a non-object).
const std::string& lid_tekst(const Json& o, std::string_view sleutel);
// The text up to the first line feed, without a carriage return just before it.
std::string_view eerste_regel(std::string_view s);
// Equal when only the case of ASCII letters differs.
bool gelijk_zonder_ascii_hoofdletters(std::string_view a, std::string_view b);

// Whether cel_tekst(cel) is empty, without building the text.
bool cel_leeg(const Json& cel);

// The comparison form: every character lower-cased by the full Unicode mapping, then ASCII
// letters, digits and "%" kept, the accented Latin-1 letters (and "ß") as their base letter,
// everything else dropped. 'Straße' gives "strase", 'E-mailadres' "emailadres".
std::string vergelijkvorm(std::string_view tekst);

// Yes, no, or nothing when not recognised: a boolean as it is, a number yes unless 0,
// a text by its folded form (ja, yes, waar, on, x ... / nee, no, onwaar, off ...), and the
// check mark "✓" the workbook writer puts for true.
std::optional<bool> ja_nee_lezen(const Json& cel);

// A number cell as it is; a text in Dutch, English or spreadsheet notation: white space,
// currency signs, "%" and "'" ignored, "(12,50)" negative, "EUR" in capitals before or
// after, the last of "," and "." the decimal separator when both occur, a single comma a
// decimal comma, several of one kind thousands separators. Nothing for anything else.
std::optional<double> import_getal_lezen(const Json& cel);

// "YYYY-MM-DD" of a text in day-month-year or year-month-day order (separators "-", "/"
// or "."; a two-digit year below 50 in this century, else the previous one), or of a
// spreadsheet day number; nothing when it is no existing date.
std::optional<std::string> import_datum_lezen(const Json& cel);

}  // namespace vz
