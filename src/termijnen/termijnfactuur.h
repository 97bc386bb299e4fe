// Invoicing one instalment of a quote or order confirmation: a new invoice in creation.
//
// An ordinary instalment ('percentage' or 'bedrag') becomes an instalment invoice with one
// line per VAT group of its share. The rest becomes the final invoice: every line of the
// source copied as it stands, then one deduction line per VAT group of each earlier instalment
// invoice that is saved and not credited (termijnen/termijnregels.h).
//
// One instalment gets at most one invoice, also when two workstations try at once: the edit
// lock on the source (taken by the opdracht's arm), the check termijn_factureerbaar (an
// instalment whose invoice is being made or is saved is refused), and the claim itself, an
// update that only takes a row without invoice or with a credited one. When the claim finds
// the instalment taken, everything is rolled back.
//
// The new invoice is registered as in creation for the caller's session with the source as
// `UitOfferte`: the editor opens it at once; saving it makes it an ordinary invoice, and
// discarding it (or the session ending) deletes it, which opens the instalment again through
// the foreign key of `termijnen.FactuurCardsHandle`. Saving and discarding also release the
// caller's edit lock on the source (verkoop/factuur_opslaan.h, the discard arm).
//
// Runs on the caller's connection while the caller holds the state lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// The document that holds the instalment, or "Deze termijn bestaat niet (meer).".
Uitkomst<std::int64_t> termijn_document(Db& db, std::int64_t termijn_id);

// The highest SortOrder of a document's lines, 0 without lines.
Uitkomst<std::int64_t> hoogste_regelvolgorde(Db& db, std::int64_t handle);

// Without exactly "CardsHandle" only.
std::vector<std::string> kolommen_zonder_cardshandle(const std::vector<std::string>& namen);

// In one transaction: makes the invoice, its lines, the claim and the registration. The reply
// is nieuw_document's {cardsHandle, fullCardId, klantId} with `bron` (the source's number),
// `termijn` (the label, in the invoice's language) and `eindnota`. `bedrijf` is the company
// of the new invoice, else the source's. Nothing remains on failure.
Uitkomst<Json> termijn_factureren(Db& db, std::int64_t termijn_id, std::optional<std::int64_t> bedrijf,
                                  std::string_view door, std::string_view sessie);

}  // namespace vz
