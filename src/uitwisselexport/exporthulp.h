// What every list export shares: reading query rows as JSON cells, the text of a value,
// sheets and bold rows of the workbook model (uitwissel/xlsx.h), rounding to cents, the
// yes/no words of flag columns and the label of a total row.
//
// The builders stream: `rijen_doorlopen` hands each result row to the caller while the
// statement stands on it, so the cells go from SQLite straight into the one Werkmap value.
// Nothing here holds state; everything runs on the connection of the calling opdracht.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/db.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

class JsonSchrijver;

// One column of an export sheet as a builder declares it: titles in three languages, the
// kind word ("tekst", "getal", "geld", "datum") and the width in characters.
struct ExportKolom {
    Drietal titel;
    std::string_view soort;
    double breedte;
};

// A query parameter: a text, a whole number, or SQL NULL (an absent company).
using ExportParameter = std::variant<std::string, std::int64_t, std::nullptr_t>;

// Prepares `sql`, binds the parameters to ?1, ?2, ... (their number must equal the
// statement's) and calls per_rij for every result row, in the statement's order. A failure
// reads "Export: " and the database's own text, untranslated.
Uitkomst<void> rijen_doorlopen(Db& db, std::string_view sql, std::span<const ExportParameter> parameters,
                               const std::function<void(const Stmt&)>& per_rij);
// Every row as a list of `sqlwaarde_json` values, or the message of rijen_doorlopen.
Uitkomst<std::vector<Json::array_t>> rijen_ophalen(Db& db, std::string_view sql,
                                                   std::span<const ExportParameter> parameters = {});

// Column c of the current row: INTEGER a whole number, REAL a real (null when not finite),
// TEXT a string (bytes that are not UTF-8 decoded as Windows-1252), NULL and BLOB null.
Json sqlwaarde_json(const Stmt& s, int c);
// null "", a string itself, anything else its compact JSON text (a whole real as "12.0").
std::string waarde_tekst(const Json& w);
// A number as a real; 0 for anything else.
double als_getal(const Json& w);

// {"naam", "kolommen": [{titel, soort, breedte}], "rijen"} with the titles in the thread's language.
Json blad_maken(std::string_view naam, std::span<const ExportKolom> kolommen, Json rijen);
// {"cellen", "vet": true}.
Json vette_rij(Json::array_t cellen);

// The rows of one sheet as a builder makes them, for the sheet's "rijen": a list of values, or
// written, the JSON text of that list (a written answer, kern/jsontekst.h), each row written
// as it comes. A long sheet's cells as values take many times their text; the workbook writer
// reads a written list row by row (uitwissel/xlsx.h), and its text is the same either way.
class ExportRijen {
public:
    explicit ExportRijen(bool geschreven);
    ExportRijen(ExportRijen&&) noexcept;
    ~ExportRijen();
    // A row: an array of cells or a vette_rij.
    void toevoegen(Json rij);
    std::size_t aantal() const { return aantal_; }
    // The list; the rows are gone from here afterwards.
    Json klaar();

private:
    std::unique_ptr<JsonSchrijver> w_;  // null: a list of values
    Json lijst_ = Json::array();
    std::size_t aantal_ = 0;
};

// The number of rows of a sheet's "rijen", as a list of values or written.
std::size_t rijen_aantal(const Json& rijen);

// Cents, halves away from zero, judged on the binary quotient x / 0.01.
double centen_afronden(double x);
// "ja"/"yes"/"ja" for a number other than 0, otherwise "nee"/"no"/"nein".
std::string_view ja_nee_tekst(const Json& w);
// "Totaal (n)" / "Total (n)" / "Summe (n)".
std::string totaal_label(std::size_t n);

}  // namespace vz
