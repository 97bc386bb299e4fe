// Two bulk changes of product prices, each with a read-only preview: the VAT-rate change
// (every price of a chosen kind at one rate gets a new rate, keeping the price excluding or
// including VAT) and the price indexation (prices raised or lowered by a percentage, with a
// choice of rounding). Documents never change: only `producten` rows are written, each with
// a new version stamp, so an editor holding an older version sees it as changed.
//
// The indexation's arithmetic is exact on signed 128-bit integers: prices scaled by 10^10,
// the factor by 10^8 and a rate by 10^6; floating point only reads the prices, turns the
// results back into reals, and makes the last division of the "incl" rounding.
#pragma once

#include "db/db.h"

namespace vz {

Uitkomst<Json> producten_btw(Db& db, const Json& args);
Uitkomst<Json> producten_btw_wijzigen(Db& db, const Json& args);
Uitkomst<Json> producten_index(Db& db, const Json& args);
Uitkomst<Json> producten_indexeren(Db& db, const Json& args);

}  // namespace vz
