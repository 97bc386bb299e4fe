// Stock of products.
//
// Stock is never stored on the product: the view `productvoorraad` derives it from the last
// count in `voorraadmutaties`, the corrections after that count and what has been invoiced
// since. The view's text is one constant, so that the check at opening can compare it with
// the stored definition; its only variant leaves out the documents-in-creation condition
// on a database that has no table `cardsindemaak`.
//
// The view reads invoiced quantities through the indexes `cardlines_voorraad` and
// `cards_voorraad`, the second named in the view (INDEXED BY). An upgrade step that rebuilds
// `cards` must therefore drop the view before it and have it made again after it; opening
// makes both indexes again when they are missing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// Records a count of `hoeveelheid` for the product, with the quantity invoiced at this moment
// as VerkochtBij (computed inside the same statement, so the two describe one moment).
// Checks nothing and opens no transaction; the database error is passed on unchanged.
Uitkomst<int> voorraad_telling_vastleggen(Db& db, std::int64_t product, double hoeveelheid, std::string_view opmerking,
                                          std::string_view door);

// The product's VoorraadBijhouden flag; nothing when the product does not exist.
Uitkomst<std::optional<bool>> voorraad_bijgehouden(Db& db, std::int64_t product);

// Opdracht voorraad_aanpassen for the product `id` (read by the arm before anything is
// stored, so that a retry never doubles a correction): soort "telling" or "correctie",
// hoeveelheid, opmerking. Answers {"voorraad": the stock after the change, or null}.
Uitkomst<Json> voorraad_aanpassen(Db& db, std::optional<std::int64_t> id, const Json& args, std::string_view door);

}  // namespace vz
