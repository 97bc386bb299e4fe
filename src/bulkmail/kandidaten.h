// What the bulk-mail screen loads to choose from: the candidate recipients (every customer
// address, a row for a customer without one, every contact person), the unsubscribed
// addresses, and the screen's choices. Read-only; run under the state lock.
#pragma once

#include <string>
#include <vector>

#include "bulkmail/bulkmail.h"

namespace vz {

// {"rijen": candidate rows}.
Uitkomst<Json> bulkmail_kandidaten(Db& db);
// {"afmeldingen": [{email, op, reden, door, wie}]}, newest first.
Uitkomst<Json> emailafmeldingen_lijst(Db& db);
// {bedrijven, voetteksten, landen, talen, velden, methode, via, maxBijlagen, algemeen}.
Uitkomst<Json> bulkmail_basis(Db& db);

// Unsubscribes the addresses (all plausible, or nothing is written) and skips every waiting
// recipient with one of them, in every mail; the list afterwards.
Uitkomst<Json> emailafmelden(Db& db, std::string_view door, const std::vector<std::string>& adressen,
                             std::string_view reden);

}  // namespace vz
