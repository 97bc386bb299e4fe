// Running an import: the rows of a checked sheet written in one transaction, all or
// nothing. The rows are checked again against the database as it is now (the screen's
// preview is not trusted), then each row is created, updated or skipped by its action;
// the first row that cannot be saved undoes the whole import and is named in the message.
//
// Products go through the product module (the record it reads back, the row's values on
// top, stock counts for tracked products); customers through klantopbouw.h. A customer
// number that a row of the import asks for is kept free for that row: rows without a number
// of their own get the next number that no row asks for.
#pragma once

#include <string_view>

#include "db/db.h"

namespace vz {

// {rijen: [{rij, naam, actie, id, meldingen}], nieuw, bijgewerkt, overgeslagen}, or the
// failure (of the check, of a row: "Rij {r} ({n}): {e}. Er is niets geïmporteerd.", or of
// the commit).
Uitkomst<Json> import_uitvoeren(Db& db, const Json& args, std::string_view door);

}  // namespace vz
