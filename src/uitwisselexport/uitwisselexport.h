// The opdracht `export`: one list of the administration as a Werkmap (uitwissel/xlsx.h) with
// a suggested file name, the period in words and the number of rows; and `export_keuzes`,
// the data-dependent choices of the export tab. Both only read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kern/uitkomst.h"

namespace vz {

class Db;
struct Diensten;

// The arguments as the export reads them, all keys optional.
struct ExportInvoer {
    std::string soort;                    // a non-text counts as ""
    std::string van, tot;                 // a calendar date "%Y-%m-%d", else the current year's bounds
    std::optional<std::int64_t> bedrijf;  // only a JSON integer above 0 filters
    bool uitgebreid = false;              // only the JSON value true
    std::string status;                   // invoices only; passed on unchanged
    std::string betaalwijze;              // trimmed; "" for every method
    // Not read from the arguments: the opdracht's answer, which goes to the workbook writer,
    // has its long sheets' rows written (exporthulp.h, ExportRijen).
    bool geschreven = false;
};

// `jaar` is the current local year, for the defaults of van and tot.
ExportInvoer export_invoer_lezen(const Json& args, int jaar);

// The year of the services' clock in the computer's local time.
int lokaal_jaar(const Diensten& diensten);

// {naam, bladen, aantal, periode}, or the message of the builder or of an unknown soort.
Uitkomst<Json> exporteren(Db& db, const ExportInvoer& invoer);

// {bedrijven, betaalwijzen, jaren, uren}.
Uitkomst<Json> export_keuzes(Db& db);

}  // namespace vz
