// The instalment schedule printed below a document's totals: {titel, rijen, voet}.
//
// Which schedule a document shows:
//   - an invoice made from an instalment (instalment or final invoice) shows the schedule of
//     the quote or order confirmation it came from, its own instalment marked `huidig`, with
//     what has been paid per instalment invoice;
//   - an invoice with a payment schedule shows its own, the paid amount used up by the
//     instalments in their order;
//   - a quote or order confirmation shows its planned instalments without paid state.
// A document without schedule shows none. Printing never fails because of the schedule: any
// failing read leaves the block out (or, for the paid state only, leaves that out).
//
// Reads only, on the caller's connection under the lock the caller holds.
#pragma once

#include <cstdint>
#include <optional>

#include "db/db.h"
#include "kern/taal.h"
#include "termijnen/termijnbedragen.h"

namespace vz {

// The block in the thread's language, or nothing; amounts go through `geld`.
std::optional<Json> termijnstaat(Db& db, std::int64_t handle, const Geldtekst& geld);

// termijnstaat in the document's language; the thread's byte is back afterwards. This is what
// the document-data builder calls (key `termijnen` of the document data, null when nothing).
std::optional<Json> met_taal_termijntekst(Taal taal, Db& db, std::int64_t handle, const Geldtekst& geld);

}  // namespace vz
