// Building a customer from a checked import row and saving it through the customer module,
// inside the import's transaction.
//
// An update writes only what the row carries: an empty cell leaves the stored value, and
// the lists of e-mail addresses, locations and contacts are extended or adjusted, never
// emptied (a list the row has nothing for is left out of the record, so the customer module
// leaves it alone). Notes are rich text: the row's plain text is compared with the stored
// notes' text and added as rich text after a line break when it is new.
#pragma once

#include <cstdint>
#include <optional>

#include "db/db.h"

namespace vz {

struct KlantOpbouw {
    std::optional<std::int64_t> bijwerken;  // the customer to update; nothing: a new customer
    // For a new customer: the number to give it in place of the row's own (one that no row of
    // the import asks for); nothing asks the row's number, or leaves the choice to the
    // customer module when the row has none.
    std::optional<std::int64_t> nummer;
    // The customer module's defaults of a new customer (klant_lookups), when the caller read
    // them once for many rows; nullptr reads them here.
    const Json* standaard = nullptr;
};

// The saved customer's number, or the customer module's failure text unchanged.
Uitkomst<std::int64_t> import_klant_opbouwen(Db& db, const Json& waarden, const KlantOpbouw& opbouw);

}  // namespace vz
