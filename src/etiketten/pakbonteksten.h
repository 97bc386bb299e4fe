// The fixed texts of a slip (title, column headers, captions, signature blocks, footer) in
// the language of the document, never in that of the user who prints it. Some of them the
// user sets per language in `reportlanguage`, the texts the invoice layouts use too; the
// others are the program's own.
#pragma once

#include <cstdint>

#include "db/db.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

enum class PakbonSoort { pakbon, magazijnbon, werkbon };

// The labels object `l` of one document's slips. `taal_id` is the document's LanguageID as
// `reportlanguage` keys it (1 when not above 0), `taal` the language it stands for, and
// `documentgegevens` the document data (its `l.kvk` and `l.btwBedrijf` are passed on, null
// when absent). Never fails: an unreadable or blank stored text gives the built-in one.
Json magazijnbon_teksten(Db& db, std::int64_t taal_id, Taal taal, const Json& documentgegevens, PakbonSoort soort);

}  // namespace vz
