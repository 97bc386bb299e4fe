// The Peppol pieces that document lists and the dashboard embed in their own queries.
//
// Each piece is a fixed SQL text without parameters that expects the documents table as `c`.
// The newest sending of a document is its `peppolcards` row with the highest UniquePK (the
// index peppolcards_card finds it), joined with its state in `peppolinvoices`. A database
// without the Peppol tables gets the neutral piece, so the embedding list still answers; a
// schema that cannot be read is that failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

// The select-list columns PeppolMap (empty, the newest state upper-cased, or "AANGEBODEN")
// and PeppolReden.
Uitkomst<std::string> peppol_kolommen_sql(Db& db);

// A condition that holds when the newest sending of `c` FAILED.
Uitkomst<std::string> peppol_mislukt_sql(Db& db);

// Distinct documents with at least one sending that meet `voorwaarde`, in which every "?3"
// stands for `waarde`. The condition is the caller's own fixed text, never outside input.
// Without the table of sendings 0, and so is any failure of the count itself; a schema that
// cannot be read is that failure.
Uitkomst<std::int64_t> peppol_verzonden_tellen(Db& db, std::string_view voorwaarde, std::int64_t waarde);

}  // namespace vz
