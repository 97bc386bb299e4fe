// The invoice state of some documents, read from the file's own view `factuurstand` without
// letting it group every document of the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

// The file's own view, rewritten so that it reads the documents in table order, keeps only
// those for which `voorwaarde` (a condition on the documents as `c`) holds, and groups by
// handle alone. The view walks the customer index and reads every document at random; the
// groups are the same (one per document, as the handle is the documents' key) and each
// document's payments are summed in the same index order, so the rows it keeps are those of
// the view to the bit. The date of the last payment is left empty. Answers a parenthesised
// subquery to read as a table, or nothing when the view is of another form (the caller then
// reads the view itself). `kaarten` says how the documents are read: by default in table order;
// a caller that keeps a few of many documents names the index that finds them.
std::optional<std::string> factuurstand_bron(Db& db, std::string_view voorwaarde,
                                             std::string_view kaarten = "cards c NOT INDEXED");

}  // namespace vz
