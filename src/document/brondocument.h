// What became of a draft that was turned into a real document: when the new document is
// saved, its draft (kind 3) gets status 14 (converted to invoice) for an invoice and 2
// (offered) for any other kind, with the time of the change and the user's name. A source of
// another kind is left to the save's own update. Called by the document save inside its
// transaction, under the database state lock.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// Nothing, or the database's text when the statement fails (zero rows changed is no error).
Uitkomst<void> brondocument_status(Db& db, std::int64_t bron, std::int64_t nieuw, std::string_view gebruiker);

}  // namespace vz
