// The workbook model and the .xlsx writer.
//
// Every workbook the program saves is first one JSON value, the Werkmap:
//   {"bladen": [{"naam": text, "kolommen": [{"titel", "soort", "breedte"}...],
//                "rijen": [row...]}...], any other key ignored}
// where a row is an array of cells or {"cellen": [...], "vet": bool} (bold, for totals),
// and "rijen" may also be a written answer holding that list's text,
// and a cell is any JSON value whose meaning depends on its column's kind ("tekst",
// "getal", "geld", "datum", or none): numbers stay numbers (money and date formats in
// "geld" and "datum" columns, text in "tekst" columns), strings stay text except date texts
// in "datum" columns, true is "✓", false an empty text cell, null an empty cell, arrays and
// objects their compact JSON text. werkmap_lezen reads the value leniently into typed
// records; only a missing or empty sheet list is refused.
//
// The package xlsx_schrijven makes is SpreadsheetML in its smallest form: content types,
// the package and workbook relationships, a workbook with the sheet list, a fixed style
// sheet of eight cell formats (number, money "€ "#,##0.00, date dd-mm-yyyy and text, each
// plain and bold) and one worksheet per sheet with the header row bold and frozen. There is
// no shared-string table: every text is an inline string. Widths are given per column, or
// estimated from the longest cell (8 to 60 characters). Dates are day numbers counted from
// 30 December 1899 as Excel counts them, including its phantom 29 February 1900.
//
// A sheet beyond what Excel opens (1,048,576 rows with the header, 16,384 columns) is
// refused with a message naming it, before anything is built.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

enum class KolomSoort : std::uint8_t { geen, tekst, getal, geld, datum };

struct WerkmapKolom {
    std::string titel;
    KolomSoort soort = KolomSoort::geen;
    double breedte = 0;  // > 0: as given; otherwise estimated
};

struct WerkmapRij {
    Json::array_t cellen;  // kept exactly as given
    bool vet = false;
};

struct WerkmapBlad {
    std::string naam;
    std::vector<WerkmapKolom> kolommen;
    std::vector<WerkmapRij> rijen;
    // A sheet whose "rijen" came written (a written answer, kern/jsontekst.h) keeps that text
    // instead, and the writer reads it again row by row as it writes them: a long sheet then
    // never holds a value per cell. `rijen` is empty; where each row lies (begin, end), the
    // number of rows and the most cells of one are found once as the text is taken.
    std::vector<std::uint8_t> rijtekst{};
    std::vector<std::pair<std::size_t, std::size_t>> rijstukken{};
    std::size_t geschreven_rijen = 0, geschreven_cellen = 0;
};

inline constexpr std::string_view GEEN_BLADEN = "Excel: geen bladen";  // Dutch in every language

// The sheets of a Werkmap, or "Excel: geen bladen". The rvalue form moves the cells instead
// of copying them.
Uitkomst<std::vector<WerkmapBlad>> werkmap_lezen(const Json& waarde);
Uitkomst<std::vector<WerkmapBlad>> werkmap_lezen(Json&& waarde);

// The name offered in the save dialog: Windows-forbidden characters become "-", trimmed,
// trailing dots and blanks and one ".xlsx" or ".csv" ending removed, "Export" when empty,
// then ".xlsx".
std::string excel_bestandsnaam(std::string_view voorstel);

// The bytes of the .xlsx package, or a message (a sheet beyond the format's limits, or a
// compressor failure). Reads the sheets only.
Uitkomst<std::string> xlsx_schrijven(std::span<const WerkmapBlad> bladen);

// The final sheet names, in order: forbidden characters out, trimmed, at most 31
// characters, "Blad<n>" when empty, unique without regard to case by " (2)", " (3)"...
std::vector<std::string> bladnamen_maken(std::span<const WerkmapBlad> bladen);

// One cell's XML (empty for an empty cell); rij 0 is the header row.
std::string cel_xml(std::size_t rij, std::size_t kolom, const Json& waarde, KolomSoort soort, bool vet);
// 0 -> "A", 25 -> "Z", 26 -> "AA", 702 -> "AAA".
std::string kolomletters(std::size_t index);
// At most 32,767 characters, & < > " escaped, CR and other control characters (but tab
// and line feed), U+FFFE and U+FFFF dropped, invalid UTF-8 replaced by U+FFFD.
std::string xml_celtekst(std::string_view tekst);
// "YYYY-MM-DD…" or exactly "DD-MM-YYYY" (year at least 1900) to Excel's day number.
std::optional<std::int64_t> xlsx_dagnummer(std::string_view tekst);

}  // namespace vz
