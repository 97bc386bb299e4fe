// What every opdracht arm shares: reading its arguments, the version stamp that makes
// saves safe when two people edit one record, and the few reply texts all modules use.
//
// Arguments are read by key from the request's JSON `args`; when `args` is not an object
// every key counts as missing. A required argument that is missing or of the wrong kind is
// answered with the key and " ontbreekt", in Dutch whatever the request's language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "kern/uitkomst.h"

namespace vz {

class Db;

// A number as a signed 64-bit integer: fractions cut toward zero, values beyond the range
// give its nearest end (1e300 gives 9223372036854775807). Anything not a number (also a
// text "12") fails with "<key> ontbreekt".
Uitkomst<std::int64_t> arg_geheel_getal(const Json& args, std::string_view sleutel);

// A JSON text, unchanged (not trimmed; "" is a valid value). Anything else fails with
// "<key> ontbreekt"; a number is not turned into a text.
Uitkomst<std::string> arg_tekst(const Json& args, std::string_view sleutel);

// Only an integer that fits a signed 64-bit number counts; anything else is nothing.
std::optional<std::int64_t> arg_geheel_getal_optie(const Json& args, std::string_view sleutel);

// A list's first screenful as its opdracht is asked for it: `eerste` (that many rows), the
// order of `sorteer` ({veld, richting}: a column, falling when richting is below 0; none: the
// list's own) and `totalen` (true: the whole list's count and sums beside them). Nothing
// without an integer `eerste`: the list is asked whole.
struct EersteScherm {
    std::int64_t eerste = 0;
    std::optional<std::string> veld;
    int richting = 1;
    bool totalen = false;
};
std::optional<EersteScherm> arg_eerste_scherm(const Json& args);

// The failure text of a missing argument: the key followed by " ontbreekt".
std::string ontbreekt(std::string_view sleutel);

// SipHash-1-3 (all-zero key) of the compact JSON text of the value, keys in byte order,
// followed by one byte 0xFF, as 16 lower-case hexadecimal digits. Only ever compared with
// stamps made by this same function.
std::string versie_stempel(const Json& waarde);

// The stamp of a document as the document screen shows it: of the array [kop, regels.rows,
// betalingen.rows], a missing member counting as null. Column names and timings do not
// take part, so two reads of an unchanged document give the same stamp.
std::string document_versie(const Json& document);

// The check of a save that names the version it was made against: when `args` holds a text
// `versie` and it is not the stamp of `opgeslagen` (the record as stored now, in the shape its
// read gave it), the record was changed since that read and the save is refused
// (Foutsoort::conflict) with the shared text that it was saved elsewhere in the meantime.
// Without `versie` the save goes through as it always did.
Uitkomst<void> versie_nagaan(const Json& args, const Json& opgeslagen);

// " door {d}" / " by {d}" / " von {d}" for a name, the empty text without one. Goes into the
// "changed in the meantime" messages.
std::string door_achtervoegsel(std::optional<std::string_view> naam);

// "Er is nog geen eigen bedrijf ingevuld." in the thread's language.
std::string geen_eigen_bedrijf();

// Failure-to-text: the one message text for a failure of each kind.
std::string databasefout_tekst(const Db& db);        // SQLite's message for the connection's last failure
std::string databasefout_tekst(int sqlite_code);     // SQLite's description of a result code
std::string iofout_tekst(const std::error_code& ec);  // the operating system's description
// The user's message, in the thread's language, for a request the disk failed: full for
// SQLITE_FULL, a read error for a read it did not give (SQLITE_IOERR_READ, _SHORT_READ), a write
// error for any other SQLITE_IOERR_*.
std::string opslagfout_tekst(int sqlite_code);
// The user's message, in the thread's language, for a request that met a damaged database file
// (SQLITE_CORRUPT, SQLITE_NOTADB): the file is damaged, a backup takes its place.
std::string schade_tekst();
// The reason, in the thread's language and lower case, for a write the disk refused: "the
// disk is full" for ENOSPC and EDQUOT, "the disk reported a write error" for EIO; any other
// error number the system's text.
std::string schrijffout_reden(int fout_nummer);
// The same for a SQLite result code: SQLITE_FULL the disk full, a read that failed
// (SQLITE_IOERR_READ, _SHORT_READ) "the disk reported a read error", any other SQLITE_IOERR_*
// a write error; any other code, `anders`.
std::string schrijffout_reden_sqlite(int sqlite_code, std::string anders);
// The same for a failure that carries its storage detail (a full disk, an I/O error): that
// reason, else the failure as it is; the kind stays.
Fout schrijffout_reden(const Fout& f);
std::string iofout_tekst_errno(int fout_nummer);
std::string jsonfout_tekst(const Json::exception& e);  // with line and column where the reader gives them

}  // namespace vz
