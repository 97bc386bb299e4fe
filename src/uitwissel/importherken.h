// Linking the columns of an import sheet to import fields by their headers.
//
// Each header is folded (vergelijkvorm) and compared with every field of the catalogue: 3
// when it equals the field's key or one of its titles, 2 when it equals one of its further
// header names, 1 when one of those of at least five characters begins or ends it. The
// strongest links are taken first, then the left-most column, then the field earlier in
// the catalogue; each field and each column is linked at most once.
//
// Pure: no database, no state.
#pragma once

#include "kern/uitkomst.h"
#include "uitwissel/importvelden.h"

namespace vz {

// {field key: column index} for the header cells of `kop` (anything but an array: none).
Json kolommen_herkennen(ImportSoort soort, const Json& kop);
// The opdracht: {soort, kop} -> {"kolommen": {...}}.
Uitkomst<Json> import_herken(const Json& args);

}  // namespace vz
