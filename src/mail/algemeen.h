// General documents: files kept once in `companydocuments` that go along with mails, and
// the bit of `email`.`AttachmentOptions` (value 2) that sends them along by default.
//
// All functions take the open connection; the caller holds the state lock.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "mail/uitgaand.h"

namespace vz {

// [{id, naam, omschrijving, grootte}] by name (ASCII case ignored), then id.
Uitkomst<Json> algemene_documenten_lijst(Db& db);
// True when the bit of value 2 is set; false for a missing column or row, or a failure.
bool bijlageopties_lezen(Db& db);
// The list when sending along by default is on, else an empty list.
Uitkomst<Json> standaard_algemene_documenten(Db& db);
// One document as an attachment: the trimmed name ("document-<id>" when empty) and bytes.
Uitkomst<MailBijlage> algemeen_document_lezen(Db& db, std::int64_t id);
// The attachments in the order of the ids, a repeated id once; the first failure ends it.
Uitkomst<std::vector<MailBijlage>> algemene_documenten_bijlagen(Db& db, const std::vector<std::int64_t>& ids);

// The opdrachten.
Uitkomst<Json> algemene_documenten(Db& db);
Uitkomst<Json> algemeen_document(Db& db, std::int64_t id);
Uitkomst<Json> algemeen_document_toevoegen(Db& db, std::string_view naam, std::string_view data,
                                           std::string_view omschrijving);
Uitkomst<Json> algemeen_document_omschrijving(Db& db, std::int64_t id, std::string_view omschrijving);
Uitkomst<Json> algemeen_document_wissen(Db& db, std::int64_t id);
Uitkomst<Json> algemene_documenten_standaard(Db& db, bool aan);

}  // namespace vz
