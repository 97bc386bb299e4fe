// Schema probes and query helpers shared by the upgrade steps and the modules.
//
// They work on the caller's connection, inside the caller's transaction when there is one,
// and take no lock. Names read from a file (tables, columns, indexes) never become SQL text
// unquoted: probes bind them as parameters of pragma_table_info(?1) and friends, and where a
// name must stand in a statement it goes through sql_naam_quoten.
//
// Legacy values: the older product wrote dates as day numbers (days since 30 December 1899,
// the fraction being the time of day; 2 and below meant "no date"), yes/no as 1, -1, '1', '-1',
// 'True' or 't', and memos as RTF or Windows-1252 text. The expression builders below turn a
// legacy column (or the default literal that stands in for a missing one) into the typed value
// of a newer table, in SQL, so that a whole table converts in one INSERT ... SELECT.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"

namespace vz {

// ---------------------------------------------------------------- probes

// True when a table of that name exists (name compared without regard to case); any failure
// counts as false.
bool tabel_bestaat(Db& db, std::string_view tabel);
// True when the table has a column of exactly that name; SQLite's error is passed on.
Uitkomst<bool> kolom_bestaat(Db& db, std::string_view tabel, std::string_view kolom);
// The column names in table order; empty for a missing table or any failure.
std::vector<std::string> kolommen_van_tabel(Db& db, std::string_view tabel);
// PRAGMA user_version, or 0 when it cannot be read.
std::int64_t structuurversie_lezen(Db& db);
// True from schema version 2 on (this program's structure, not the legacy one).
bool heeft_nieuwe_structuur(Db& db);

// The names of the indexes made with CREATE INDEX (not those of UNIQUE or PRIMARY KEY
// constraints) that contain the column, each once.
Uitkomst<std::vector<std::string>> indexen_op_kolom(Db& db, std::string_view tabel, std::string_view kolom);
// Drops those indexes (all names are read before the first is dropped).
Uitkomst<void> indexen_op_kolom_verwijderen(Db& db, std::string_view tabel, std::string_view kolom);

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
// A name as an SQL identifier: between double quotes, inner double quotes doubled.
std::string sql_naam_quoten(std::string_view naam);

// ---------------------------------------------------------------- reading

// The first column of the first row of a constant statement as an integer (0 when NULL).
Uitkomst<std::int64_t> geheel_lezen(Db& db, std::string_view sql);
// Binds the integer as ?1 and gives the first row's columns 0, 1 and 2 as text (NULL and blobs
// as '', numbers as their decimal text). No row is a failure with SQLite's own wording.
Uitkomst<std::array<std::string, 3>> drie_teksten_lezen(Stmt& stmt, std::int64_t waarde);

// One stored memo read as cleaned rich text: the first row's column 0 of the statement,
// cleaned to the rich-text form; "" when the statement cannot run, finds no row, or the memo
// holds nothing but empty paragraphs and tags. Failures are not reported, by design: a missing
// text is an empty text to these callers.
std::string rijke_tekst_lezen(Db& db, std::string_view sql, std::int64_t waarde);
std::string rijke_tekst_lezen_zonder_parameters(Db& db, std::string_view sql);
std::string rijke_tekst_lezen_met_parameters(Db& db, std::string_view sql, const std::vector<Json>& waarden);
// The default e-mail footer: the company's own default first, else the default footer with the
// lowest number (also when no company is given).
std::string standaard_emailvoet(Db& db, std::optional<std::int64_t> bedrijf);

// ---------------------------------------------------------------- texts and dates

// A legacy memo value (RTF, or plain text: UTF-8 when it is valid UTF-8, else Windows-1252;
// the text runs of RTF are Windows-1252 bytes, decoded once) as tidy plain text: control characters
// removed (tab and line feed kept), trailing blanks of every line removed, trimmed.
std::string rtf_naar_platte_tekst(std::string_view bytes);

// "YYYY-MM-DD" naming a real day of the Gregorian calendar (years 0001..9999).
bool datum_geldig(std::string_view tekst);
// "YYYY-MM-DD HH:MM:SS" with a real day and a real time of day.
bool datumtijd_geldig(std::string_view tekst);

}  // namespace vz
