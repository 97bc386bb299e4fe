// Fetching the Peppol inbox: for every own company with a key, the messages the access point
// holds unconfirmed are downloaded, stored in `peppolinbox`, and only then confirmed, so that
// no e-invoice is lost and none is stored twice.
//
// Per company the list ("/message/list?folder=INBOX&confirmed=false&perPage=100") is asked
// again after each page, at most 50 times; a message stored earlier is confirmed without a
// download. One call works for about 15 seconds (checked before each message) and then
// answers `meer`: the screens call again. A failure of one company's list, or of one
// message, becomes a text or a count and the rest goes on.
//
// The state lock is taken only around each database step, never across a request.
#pragma once

#include <chrono>
#include <functional>

#include "db/staat.h"
#include "peppol/peppol_opdracht.h"

namespace vz {

using PeppolKlok = std::function<std::chrono::steady_clock::time_point()>;

// {ingesteld, nieuw, mislukt, meldingen, meer} with the ids of the new inbox rows; a
// poisoned lock, or a failure to read the keys or to record a check or confirmation, ends
// the call with its message.
Uitkomst<PeppolUitkomst> peppol_ophalen(DatabaseStaat& staat, const Sleutelbos& bos,
                                        const PeppolKlok& klok = std::chrono::steady_clock::now);

}  // namespace vz
