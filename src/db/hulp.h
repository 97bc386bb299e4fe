// Schema probes and small readers over the wrapper, shared by the modules and the upgrade.
//
// They work on the caller's connection, inside the caller's transaction when there is one,
// and take no lock. Names read from a file (tables, columns, indexes) never become SQL text
// unquoted: probes bind them as parameters of pragma_table_info(?1) and friends, and where a
// name must stand in a statement it goes through sql_naam_quoten.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.h"

namespace vz {

// ---------------------------------------------------------------- probes

// True when a table of that name exists (name compared without regard to case, as SQLite
// compares names). Answered from the connection's schema catalogue (Db::heeft_tabel). A probe
// that cannot run is a failure, never "absent".
Uitkomst<bool> tabel_bestaat(Db& db, std::string_view tabel);
// True when the table (or view) of the file's own schema has a column of exactly that name,
// from the connection's schema catalogue (Db::heeft_kolom); SQLite's error is passed on.
Uitkomst<bool> kolom_bestaat(Db& db, std::string_view tabel, std::string_view kolom);
// The column names in table order; empty for a missing table or any failure.
std::vector<std::string> kolommen_van_tabel(Db& db, std::string_view tabel);
// The names of the tables of a schema ("main", or the name an attached file was given), SQLite's
// own left out, in byte order of their names.
Uitkomst<std::vector<std::string>> tabellen_lezen(Db& db, std::string_view schema = "main");
// The SQL text the file keeps for the view of that name, or none when it has no such view.
Uitkomst<std::optional<std::string>> view_sql_lezen(Db& db, std::string_view view);
// Every (table, column) whose foreign key refers to column `kolom` of table `tabel` (both
// compared byte for byte, as the file declares them).
Uitkomst<std::vector<std::pair<std::string, std::string>>> verwijzingen_naar(Db& db, std::string_view tabel,
                                                                             std::string_view kolom);
// PRAGMA user_version, or 0 when it cannot be read.
std::int64_t structuurversie_lezen(Db& db);
// True from schema version 2 on (this program's structure, not the legacy one).
bool heeft_nieuwe_structuur(Db& db);

// The names of the indexes made with CREATE INDEX (not those of UNIQUE or PRIMARY KEY
// constraints) that contain the column, each once.
Uitkomst<std::vector<std::string>> indexen_op_kolom(Db& db, std::string_view tabel, std::string_view kolom);
// Drops those indexes (all names are read before the first is dropped).
Uitkomst<void> indexen_op_kolom_verwijderen(Db& db, std::string_view tabel, std::string_view kolom);

// A name as an SQL identifier: between double quotes, inner double quotes doubled.
std::string sql_naam_quoten(std::string_view naam);

// ---------------------------------------------------------------- soundness

// PRAGMA quick_check's verdict on the connection's file: "ok", or its first finding. The
// SQLite of this platform (3.40) reports a NOT NULL column of a WITHOUT ROWID table declared
// before its key columns as "NULL value in T.C" for rows that do hold a value there; such a
// line counts only when a row really holds NULL in that column, so that a sound file is
// neither refused at opening nor its backup, restore or upgrade copy thrown away for it.
// A check that cannot run (the statement fails, a progress handler ends it) is a failure
// with SQLite's text; the connection's error code is then the check's own. A check during which
// the disk failed a read (on a connection of Db::openen, db/leesvfs.h) is that read error
// (SQLITE_IOERR_READ, Opslagdetail::schrijffout), whatever lines it gave: it found no damage.
Uitkomst<std::string> heelheid_lezen(sqlite3* k);
Uitkomst<std::string> heelheid_lezen(Db& db);

// ---------------------------------------------------------------- reading

// The first column of every row of a constant statement as text, in order.
Uitkomst<std::vector<std::string>> teksten_lezen(Db& db, std::string_view sql);
// The first column of the first row of a constant statement as an integer (0 when NULL).
Uitkomst<std::int64_t> geheel_lezen(Db& db, std::string_view sql);
// A column of the current row as text: numbers as their decimal text, NULL and blobs as ''.
std::string kolomwaarde_tekst(const Stmt& s, int c);
// Binds the integer as ?1 and gives the first row's columns 0, 1 and 2 as text (as
// kolomwaarde_tekst). No row is a failure with SQLite's own wording.
Uitkomst<std::array<std::string, 3>> drie_teksten_lezen(Stmt& stmt, std::int64_t waarde);

// Column `c` of the current row as SQLite's IFNULL(date(c), '') or IFNULL(datetime(c), '')
// gives it, into `uit`: a text already in that function's form ("%Y-%m-%d", or
// "%Y-%m-%d %H:%M:%S", a real day and time of the calendar) as it stands, which the
// function gives back unchanged; NULL as ''; anything else (another form of a time, a day
// number) through the function itself. A list reads its stored dates this way rather than
// having every row's date parsed again by SQL.
enum class Datumvorm { datum, datumtijd };
void datumkolom_lezen(Db& db, const Stmt& s, int c, Datumvorm vorm, std::string& uit);
// Whether the text is in that form: the function gives it back as it stands.
bool in_datumvorm(std::string_view t, Datumvorm vorm);
// julianday(t) of a text in either form above: the exact count of milliseconds since the start
// of the Julian day count, divided as SQLite divides it (its julianday() is that count over
// 86 400 000), so that the double is the same to the bit.
double juliaanse_dag_van(std::string_view t);
// julianday(t) - 2415018.5, the day number the lists show.
inline double dagnummer_van(std::string_view t) { return juliaanse_dag_van(t) - 2415018.5; }
// Column `c` of the current row as julianday(c) gives it: a text in either form above counted
// here, NULL nothing, anything else through the function itself (nothing where it gives NULL).
std::optional<double> juliaanse_dag_lezen(Db& db, const Stmt& s, int c);
// round(r, 2) as SQLite gives it for a finite r: its own decimal text of r to two places, read
// back as SQLite reads a number (the digits as a whole number over 100, divided in extended
// precision), so that the double is the same to the bit.
double centen_afronden_als_sql(double r);

// Steps a bound statement to its end, one call of `rij` per row (with the statement, read
// only); the first failure is the database's text.
template <class F>
Uitkomst<void> rijen_lezen(Stmt& s, F&& rij) {
    for (;;) {
        auto r = s.stap();
        if (!r) return fout(r.error());
        if (!*r) return gelukt();
        rij(std::as_const(s));
    }
}

// The same for a statement without parameters, prepared here.
template <class F>
Uitkomst<void> rijen_lezen(Db& db, std::string_view sql, F&& rij) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    return rijen_lezen(*s, std::forward<F>(rij));
}

}  // namespace vz
