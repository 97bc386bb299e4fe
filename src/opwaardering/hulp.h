// Helpers of the upgrade steps over legacy values.
//
// Legacy values: the older product wrote dates as day numbers (days since 30 December 1899,
// the fraction being the time of day; 2 and below meant "no date"), yes/no as 1, -1, '1', '-1',
// 'True' or 't', and memos as RTF or Windows-1252 text. The expression builders below turn a
// legacy column (or the default literal that stands in for a missing one) into the typed value
// of a newer table, in SQL, so that a whole table converts in one INSERT ... SELECT.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/hulp.h"

namespace vz {

// ---------------------------------------------------------------- expressions over legacy columns

// alias."Name" as the list spells it when the list holds the column (ASCII case ignored, first
// match wins), else the default expression unchanged.
std::string kolom_of_standaard(const std::vector<std::string>& kolommen, std::string_view alias,
                               std::string_view kolom, std::string_view standaard);
// "IFNULL(CAST({x} AS INTEGER), {d})".
std::string geheel_of_standaard(std::string_view expressie, std::int64_t standaard);
// x cast to TEXT, NULL as '', trimmed of blanks.
std::string sql_tekst(std::string_view x);
// 1 for 1, -1, '1', '-1', 'true', 't' (any case), else 0 (NULL gives 0).
std::string sql_vlag(std::string_view x);
// x cast to REAL, NULL as the default.
std::string sql_reeel(std::string_view x, std::string_view standaard);
// Day number to "%Y-%m-%d"; NULL unless x as REAL is above 2.
std::string sql_dagnummer_datum(std::string_view x);
// Day number to "%Y-%m-%d %H:%M:%S"; NULL unless x as REAL is above 2.
std::string sql_dagnummer_datumtijd(std::string_view x);

// ---------------------------------------------------------------- texts and dates

// A failure of the opening or the upgrade told as the disk's where the disk refused: "the disk
// is full", "the disk reported a write error" (or a read error) in the user's language (the
// words of oorzaak_tekst), from the failure's own storage detail, else from what this thread's
// connections met since Db::draad_opslagfout_wissen (a step's text of its own, "Facturen: " and
// the database's, no longer carries it); else the failure as it is.
Fout schijfreden(const Fout& f);
// SQLite's result code behind a failure, as far as the user's text needs it: for a full disk or
// an I/O error the code this thread recorded for it (the extended one, which tells a read from
// a write), SQLITE_CORRUPT for a damaged file, SQLITE_BUSY for a lock held past the busy wait
// (kind conflict); 0 for any other failure.
int sqlite_oorzaak(const Fout& f);
// That code as the user's reason, in the thread's language and lower case: "the disk is full",
// "the disk reported a read error" (SQLITE_IOERR_READ, _SHORT_READ), "the disk reported a write
// error" (any other SQLITE_IOERR_*), "another program holds the file locked" (SQLITE_BUSY,
// SQLITE_LOCKED); nothing for any other code, damage among them.
std::optional<std::string> oorzaak_tekst(int code);

// A legacy memo value (RTF, or plain text: UTF-8 when it is valid UTF-8, else Windows-1252;
// the text runs of RTF are Windows-1252 bytes, decoded once) as tidy plain text: control characters
// removed (tab and line feed kept), trailing blanks of every line removed, trimmed.
std::string rtf_naar_platte_tekst(std::string_view bytes);

// "YYYY-MM-DD" naming a real day of the Gregorian calendar (years 0001..9999).
bool datum_geldig(std::string_view tekst);
// "YYYY-MM-DD HH:MM:SS" with a real day and a real time of day.
bool datumtijd_geldig(std::string_view tekst);

}  // namespace vz
