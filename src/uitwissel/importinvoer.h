// The records of an Excel import: the arguments of the check and of the import itself
// (ImportInvoer), the data rows of the sheet, the outcome of checking one row
// (ImportRijControle) and the country table a row's countries are looked up in.
//
// Rows are numbered as the sheet numbers them (the screen always sends the header row
// along), so a message about row 7 points at row 7 in the spreadsheet program.
//
// Pure: no database, no state.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kern/uitkomst.h"
#include "uitwissel/importvelden.h"

namespace vz {

// What happens to a row that matches a stored record.
enum class DubbelRegel : std::uint8_t { bijwerken, overslaan, nieuw };

// Field key -> column index counted from 0.
using Kolomkoppeling = std::map<std::string, std::size_t, std::less<>>;

// The rows are not copied: `rijen` points into the arguments it was read from, which must
// outlive it (an opdracht's arguments live as long as the opdracht).
struct ImportInvoer {
    ImportSoort soort = ImportSoort::klanten;
    Kolomkoppeling kolommen;                  // only non-negative whole numbers are kept
    bool kop = true;                          // the first row holds the headers
    std::span<const Json> rijen;              // the sheet's rows from its first, as sent
    DubbelRegel dubbel = DubbelRegel::bijwerken;
    std::map<std::int64_t, std::string> acties;  // row number -> the action chosen for it
    std::string bestand;                      // the workbook's file name
};

// Read leniently: a member of the wrong type counts as missing. The only failure is a
// soort other than "klanten" or "producten" (import_soort).
Uitkomst<ImportInvoer> import_invoer_lezen(const Json& args);
// The rows would point into a temporary.
Uitkomst<ImportInvoer> import_invoer_lezen(Json&& args) = delete;

// One data row: its sheet row number and its cells.
struct ImportRij {
    std::int64_t nummer = 0;
    const Json::array_t* cellen = nullptr;
};

// The data rows of `rijen`, numbered from 1: the first left out when `kop`, and every row
// whose cells all have an empty cel_tekst (also one that is no array) left out; the others
// keep their numbers. The pointers point into `rijen`.
std::vector<ImportRij> importrijen_kiezen(std::span<const Json> rijen, bool kop);

struct ImportGevonden {
    std::int64_t id = 0;
    std::string naam;
    std::string op;  // what it was recognised by, in the request's language
};

// The outcome of checking one data row.
struct ImportRijControle {
    std::int64_t rij = 0;
    std::string naam;                   // how the row is shown and reported
    std::vector<std::string> fouten;    // any error keeps the row out of the import
    std::vector<std::string> letOp;     // warnings; the row is imported as adjusted
    std::optional<ImportGevonden> gevonden;
    std::optional<std::int64_t> eerder;  // the earlier row of the file that this one repeats
    Json waarden = Json::object();      // field key -> converted value; only accepted cells
    bool nieuwVoorgesteld = false;
};

// The import's country table: folded name, code or alias -> the country's name as the
// countries table spells it, and the name of the Netherlands there (code NL).
struct LandNamen {
    std::unordered_map<std::string, std::string> namen;
    std::optional<std::string> nederland;
};

// The country name of a text (compared in its folded form), or nothing.
std::optional<std::string> land_zoeken(const LandNamen& landen, std::string_view tekst);

}  // namespace vz
