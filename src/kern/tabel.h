// Table queries: one SELECT run on the open database and handed back as a `Tabel`, the
// shape most list screens show. As JSON it is {"columns": [...], "ms": ..., "rows": [[...]]}.
//
// Column values become JSON as follows: NULL null, INTEGER the integer, REAL the number (an
// infinity null), TEXT the text (bytes that are not valid UTF-8 decoded as Windows-1252, as
// legacy rows can hold), BLOB null.
//
// Statements come from the connection's statement cache, so a list asked again does not
// compile its SQL again. A failure of preparing, binding or reading is SQLite's text; no
// partial table is ever returned. The statement text is always a constant of the program;
// values are always bound.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/paginavolgorde.h"
#include "kern/geheugen.h"
#include "kern/uitkomst.h"

namespace vz {

class Db;
class JsonSchrijver;
class Stmt;

struct Tabel {
    std::vector<std::string> columns;  // in select order, as SQLite names them
    double ms = 0;                      // from before preparing until the last row was read
    Json rows = Json::array();          // one array per row, one value per column

    Tabel() = default;
    Tabel(const Tabel&) = default;
    Tabel(Tabel&&) = default;
    Tabel& operator=(const Tabel&) = default;
    Tabel& operator=(Tabel&&) = default;
    // The rows may go where memory ran out while they were read: they go without allocating.
    ~Tabel() { json_afbreken(rows); }
};

Json kolom_naar_json(const Stmt& s, int kolom);
// The same value written as the library writes it, as a written table writes its fields; and a
// text as a written table writes a TEXT value.
void kolom_schrijven(JsonSchrijver& w, const Stmt& s, int kolom);
void tekstveld_schrijven(JsonSchrijver& w, std::string_view tekst);

// The Tabel as a JSON value; a failure of the JSON writer is its text.
Uitkomst<Json> tabel_naar_waarde(const Tabel& t);
// The same, for callers that know their table holds nothing that can fail.
Json tabel_json(const Tabel& t);

// A statement without parameters (one that has any fails with the wrong-number text).
Uitkomst<Tabel> tabel_opvragen(Db& db, std::string_view sql);
// Exactly one parameter, a 32-bit integer.
Uitkomst<Tabel> tabel_opvragen_getal(Db& db, std::string_view sql, std::int32_t waarde);
// Exactly one parameter, a 64-bit integer (a record number).
Uitkomst<Tabel> tabel_opvragen_id(Db& db, std::string_view sql, std::int64_t id);
// The same table as a written answer (kern/jsontekst.h): the very text tabel_json's tree of it
// would be written as, without that tree of a value per field in between. For the long lists,
// where building and freeing the tree costs about as much as reading the rows.
Uitkomst<Json> tabel_geschreven(Db& db, std::string_view sql);
Uitkomst<Json> tabel_geschreven_getal(Db& db, std::string_view sql, std::int32_t waarde);
// The same, where the caller writes the values of some columns itself: for each column whose
// position is in `eigen`, `schrijf(s, kolom, w)` writes that row's value into `w` instead of
// the statement's own (which the statement still names and gives, as a stand-in); row by row,
// and within a row in the order of its columns. For figures
// a caller gathers in one walk of its own, where the statement would look them up row by row.
using Veldschrijver = std::function<void(const Stmt&, int kolom, JsonSchrijver&)>;
Uitkomst<Json> tabel_geschreven_eigen(Db& db, std::string_view sql, std::span<const int> eigen,
                                      const Veldschrijver& schrijf);
// The same for a statement of `aantal` parameters, which `binden` binds.
Uitkomst<Json> tabel_geschreven_eigen(Db& db, std::string_view sql, int aantal, const std::function<void(Stmt&)>& binden,
                                      std::span<const int> eigen, const Veldschrijver& schrijf);
// The same with the rows in the order `volgorde` gives: called after the last row with the number
// of rows the statement gave, it returns the positions (from 0, in the statement's order) of the
// rows to write, in the order to write them. For a list whose rows cost less read in an order of
// their own than in the list's.
using Rijvolgorde = std::function<std::vector<std::size_t>(std::size_t rijen)>;
Uitkomst<Json> tabel_geschreven_eigen(Db& db, std::string_view sql, int aantal, const std::function<void(Stmt&)>& binden,
                                      std::span<const int> eigen, const Veldschrijver& schrijf,
                                      const Rijvolgorde& volgorde);
// A column a list's first screenful can be sorted on: its field in the page, and a constant
// statement of every row's record number and value of it, for a list in the order of its
// record numbers (the first column's in that order; the others' in any; `getal`: the page
// sorts it as numbers).
struct Lijstkolom {
    std::string_view veld;
    std::string_view sql;
    bool getal;
};
// The record numbers of a list's first `eerste` rows as the page shows them sorted on `veld`
// in `richting` (db/paginavolgorde.h), and the whole list's number of rows; without `veld`,
// in the list's own order (the statement of `kolommen[0]`). A field not among `kolommen`
// fails with a text that says so. Without `tellen` the number of rows is not counted (and a
// list in its own order is read no further than its first rows).
Uitkomst<Kop> eerste_kiezen(Db& db, std::span<const Lijstkolom> kolommen, const std::optional<std::string>& veld,
                            int richting, std::int64_t eerste, bool tellen = true);
// A written table (as above) with the keys "aantal" (`aantal`) and "sommen" (`sommen`) beside
// its own, for a list's first screenful that carries the whole list's count and sums. A value
// that is no written table is returned as it is.
Json tabel_met_totalen(const Json& geschreven, std::int64_t aantal, const Json& sommen);
// Fields of some rows written beforehand, for a written table's rows to take over: each row's
// fields in turn, the rows by a key (a record number; best in ascending order, else they are
// put in order once at the end), each field as the table would write it (kolom_schrijven,
// tekstveld_schrijven into `schrijver()`).
class VoorafGeschreven {
public:
    VoorafGeschreven();
    ~VoorafGeschreven();
    // Starts the fields of row `sleutel` (each key once).
    void rij(std::int64_t sleutel);
    JsonSchrijver& schrijver() { return *w_; }
    // Ends the current field.
    void veld();
    // After the last row: every row has `velden` fields.
    void klaar(std::size_t velden);
    // Field `veld` of row `sleutel` as written, or nothing when that row has none here.
    std::optional<std::string_view> van(std::int64_t sleutel, std::size_t veld) const;

private:
    std::unique_ptr<JsonSchrijver> w_;
    std::vector<std::uint8_t> tekst_;
    std::vector<std::int64_t> sleutels_;
    std::vector<std::size_t> grenzen_;
    std::vector<std::size_t> volgorde_;  // the rows by key, when they did not come so
    std::size_t velden_ = 0;
    // The row asked last: a table's row asks for each of its fields in turn.
    mutable std::int64_t laatste_sleutel_ = 0;
    mutable std::optional<std::size_t> laatste_rij_;
    mutable bool laatste_ = false;
};

// Any number of parameters (null, bool, integers, reals, texts), bound as ?1, ?2, ...
Uitkomst<Tabel> tabel_opvragen_params(Db& db, std::string_view sql, const std::vector<Json>& params);
// The same, written (see tabel_geschreven).
Uitkomst<Json> tabel_geschreven_params(Db& db, std::string_view sql, const std::vector<Json>& params);
// The same, with the caller binding the statement's `aantal` parameters itself: for those no JSON
// value holds (a Nummerset).
Uitkomst<Json> tabel_geschreven_gebonden(Db& db, std::string_view sql, int aantal,
                                         const std::function<void(Stmt&)>& binden);


}  // namespace vz
