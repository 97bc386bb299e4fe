// Stock of products.
//
// Stock is never stored on the product: the view `productvoorraad` derives it from the last
// count in `voorraadmutaties`, the corrections after that count and what has been invoiced
// since. The view and the indexes it reads belong to the schema, and so to the upgrade layer
// (opwaardering/voorraadview.h), which brings them up to date at every opening.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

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
