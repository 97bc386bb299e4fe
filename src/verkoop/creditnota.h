// Credit notes: an invoice cancelled in whole or in part.
//
// A credit note is no kind of its own: it is an invoice (`CardType` 0) with `CardStatus` 4, a
// link `CardsHandleToOrigineel` to the invoice it credits and a negative total. It is made in
// two steps. factuur_crediteren copies the invoice with every quantity and amount negated into
// a new document in creation, which the editor opens; the user may remove lines or lower
// quantities to credit a part. The first save books it (creditnota_boeken, inside the save's
// transaction): a credit of the whole remaining amount sets the invoice to status 4; a part is
// a `cardpayments` row on the invoice with `CreditCardsHandle` set, so it lowers the open
// amount as a payment does. Cancelling discards the copy and leaves the invoice unchanged.
//
// Everything here runs on the caller's connection while the caller holds the state lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

struct Crediteerbaar {
    std::optional<std::int64_t> bedrijf;
    std::int64_t klant = 0;
    std::int64_t card_id = 0;
    std::string nummer;  // the invoice's shown number
};

// Whether the invoice may be credited (when the credit note is made and again when booked):
// only a saved invoice that is not credited, scheduled, a draft, nor an advance invoice that
// a final invoice already deducts.
Uitkomst<Crediteerbaar> crediteerbaar_controleren(Db& db, std::int64_t factuur);

// Makes the credit note in creation by `sessie`, in one transaction:
// {cardsHandle, fullCardId, klantId, factuur (the invoice's shown number), regels (lines copied)}.
Uitkomst<Json> factuur_crediteren(Db& db, std::int64_t factuur, std::string_view door, std::string_view sessie);

// On the first save of a document in creation: nothing when it is no credit note; else the
// credited invoice after booking. A refusal is a message; the caller's transaction rolls back.
Uitkomst<std::optional<std::int64_t>> creditnota_boeken(Db& db, std::int64_t document);

// An amount with two decimals and a decimal comma, in every language ("50,01").
std::string bedrag_komma(double bedrag);

}  // namespace vz
