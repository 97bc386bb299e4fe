// Stock of products.
//
// Stock is never stored on the product: the view `productvoorraad` derives it from the last
// count in `voorraadmutaties`, the corrections after that count and what has been invoiced
// since. The view's text is one constant, so that the check at opening can compare it with
// the stored definition; its only variant leaves out the documents-in-creation condition
// on a database that has no table `cardsindemaak`.
#pragma once

#include <string>

#include "db/db.h"

namespace vz {

// The statement text (DROP VIEW IF EXISTS ...; CREATE VIEW ...;) for this database.
// Executes nothing; fails only when the probe for the in-creation table cannot run.
Uitkomst<std::string> productvoorraad_view_maken(Db& db);

// Recreates the view when its stored definition differs from the current text. A database
// without the view is left alone (the product-tables step creates it).
Uitkomst<void> productvoorraad_view_bijwerken(Db& db);

}  // namespace vz
