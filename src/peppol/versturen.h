// Sending one invoice over Peppol: the UBL e-invoice handed to the access point (Peppyrus),
// addressed to the participant ids that the address book gives for both parties.
//
// Four phases: the checks and a first UBL under the state lock; the two address-book
// lookups without it; the final UBL (with the found endpoints and the PDF) under the lock
// and the POST without it; the recording under the lock. A failure after the checks is
// recorded as a refused attempt in `peppolpogingen`; a success in `peppolcards`,
// `peppolinvoices` and the document's action log.
//
// Once the access point has taken the invoice, the send has succeeded: a failure to record
// it here is answered as a warning beside the message id, never as a failure, so that the
// user does not send the invoice a second time.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/staat.h"
#include "kern/diensten.h"
#include "kern/uitkomst.h"

namespace vz {

// {id, map, afzender, ontvanger, eerder[, waarschuwing]}. `pdf` is Base64 (empty: no PDF
// attachment); `door` the caller's display name.
Uitkomst<Json> peppol_versturen(DatabaseStaat& staat, const Sleutelbos& bos, std::int64_t handle,
                                std::string_view pdfNaam, std::string_view pdf, std::string_view door);

}  // namespace vz
