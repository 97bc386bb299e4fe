// The attachments of a bulk mail or template: stored with the mail, at most 7 MiB together,
// changed only while the mail is "concept", sent unchanged with every recipient's mail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bulkmail/bulkmail.h"

namespace vz {

// The most bytes the attachments of one mail may hold together: a larger mail does not
// arrive at many recipients.
inline constexpr std::int64_t BULKMAIL_BIJLAGEN_MAX = 7 * 1024 * 1024;

// [{naam, grootte}], ordered by name without regard to case.
Uitkomst<Json> bulkmail_bijlagen_lijst(Db& db, std::int64_t id);
// (name, bytes) in the same order, for sending.
using BulkmailBijlagen = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
Uitkomst<BulkmailBijlagen> bulkmail_bijlagen_laden(Db& db, std::int64_t id);

// Adds one attachment under a free name ("rapport (2).pdf" beside "rapport.pdf");
// {bijlagen, naam}.
Uitkomst<Json> bulkmail_bijlage_toevoegen(Db& db, std::string_view door, std::int64_t id, std::string_view naam,
                                          const std::vector<std::uint8_t>& inhoud);
// Removes the attachment of that name (whatever its capitals); {bijlagen}.
Uitkomst<Json> bulkmail_bijlage_verwijderen(Db& db, std::string_view door, std::int64_t id, std::string_view naam);

}  // namespace vz
