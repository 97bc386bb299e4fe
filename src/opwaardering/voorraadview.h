// The stock view `productvoorraad` and the two indexes it reads.
//
// Stock is never stored on the product: the view derives it from the last count in
// `voorraadmutaties`, the corrections after that count and what has been invoiced since
// (producten/voorraad.h). The view's text is one constant, so that the check at opening can
// compare it with the stored definition; its only variant leaves out the documents-in-creation
// condition on a database that has no table `cardsindemaak`.
//
// The view reads invoiced quantities through the indexes `cardlines_voorraad` and
// `cards_voorraad`, both named in the view (INDEXED BY). An upgrade step that rebuilds
// `cards` must therefore drop the view before it and have it made again after it; opening
// makes both indexes again when they are missing.
#pragma once

#include <string>

#include "db/db.h"

namespace vz {

// The statement text (the two indexes the view reads, DROP VIEW IF EXISTS ...; CREATE
// VIEW ...;) for this database.
// Executes nothing; fails only when the probe for the in-creation table cannot run.
Uitkomst<std::string> productvoorraad_view_maken(Db& db);

// Makes the view's indexes when missing and recreates the view when its stored definition
// differs from the current text. A database without the view is left alone (the
// product-tables step creates it).
Uitkomst<void> productvoorraad_view_bijwerken(Db& db);

}  // namespace vz
