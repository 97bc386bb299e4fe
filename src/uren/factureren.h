// Invoicing hours and trips: the chosen entries of one customer become the lines of a new
// invoice that is left in creation for the caller's session, so the invoice editor opens it for
// review; throwing it away there frees the entries through the tables' triggers.
#pragma once

#include <cstdint>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

class Db;

// `klantId`, `uren` and `ritten` (arrays of ids; an id named twice counts once), `groeperen`
// (else the setting), `bedrijf`. In one transaction: the invoice, its lines in the invoice's
// language, the totals, the project when all entries share one, every entry marked invoiced
// on its line, and the registration in creation by `sessie`. Any refusal leaves nothing behind.
// The reply is that of the new document with `regels`, `uren` and `ritten` (the entries read).
// `nu` (Unix seconds) stamps the entries' `GewijzigdOp`.
Uitkomst<Json> uren_factureren(Db& db, const Json& args, std::string_view naam, std::string_view sessie,
                               std::int64_t nu);

}  // namespace vz
