// Advance invoices and their final invoices.
//
// An advance invoice holds all lines of a piece of work but charges a percentage or an amount
// of it; its final invoice repeats those lines and deducts what the advance invoice charged,
// per VAT group. Both are made in creation for the calling session, in one transaction each,
// on the caller's connection while the caller holds the state lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/db.h"

namespace vz {

// A new advance invoice for the customer: the copied default advance stays when its value is
// above 0, else 50 percent. Answers the new document with `voorschotnota` true.
Uitkomst<Json> voorschotnota_maken(Db& db, std::int64_t klant, std::optional<std::int64_t> bedrijf,
                                   std::string_view door, std::string_view sessie);

// The final invoice of a saved advance invoice: its header and lines, then the deduction.
// Answers the new document with `voorschotnota` (the advance invoice's number) and `regels`
// (the lines copied, not the deduction lines).
Uitkomst<Json> eindfactuur_maken(Db& db, std::int64_t voorschot, std::optional<std::int64_t> bedrijf,
                                 std::string_view door, std::string_view sessie);

// The highest line position of a document, 0 without lines.
Uitkomst<std::int64_t> hoogste_regelvolgorde_factuur_nieuw(Db& db, std::int64_t handle);

}  // namespace vz
