// Writing drafts and templates: saving with the recipient list, copying as a draft or as a
// template, applying a template, deleting. Saving, copying and applying run in one
// transaction each, so a refusal leaves the mail, its recipients and attachments as they were.
#pragma once

#include <cstdint>
#include <string_view>

#include "bulkmail/bulkmail.h"

namespace vz {

// The saved mail as bulkmail_get gives it, with "weggelaten": the recipient entries not stored
// (invalid, unsubscribed, or an address already listed in other capitals).
Uitkomst<Json> bulkmail_opslaan(Db& db, std::string_view door, const Json& args);
// A fresh draft (or a template with that name) with the source's content, company, footer,
// flags and attachments; a draft keeps the source's filter, a template gets "{}".
Uitkomst<Json> bulkmail_kopieren(Db& db, std::string_view door, std::int64_t bron, bool als_sjabloon,
                                 std::string_view naam);
// The draft's content and attachments replaced by the template's.
Uitkomst<Json> bulkmail_sjabloon_toepassen(Db& db, std::string_view door, std::int64_t id, std::int64_t sjabloon_id);
// Deletes a mail or template in any status but while it is being sent; a missing id is no error.
Uitkomst<void> bulkmail_verwijderen(Db& db, std::int64_t id);

// "Geef het sjabloon een naam." in the thread's language.
std::string sjabloon_zonder_naam();

}  // namespace vz
