// What bulk e-mail shows: the list of mails and templates with their counts, one mail with
// everything the screen needs, and the progress of one mail with every recipient; and the
// recovery of sends that an ended process left "bezig".
//
// All run under the state lock the dispatcher holds. The list and one mail run the recovery
// first, so a mail without a sending thread shows as paused with its reason.
#pragma once

#include <cstdint>

#include "bulkmail/bulkmail.h"

namespace vz {

// Every mail "bezig" that no thread of this process sends becomes "gepauzeerd"; its recipient
// being delivered becomes "fout" (it may have arrived). Texts in the thread's language.
Uitkomst<void> bulkmail_herstel(Db& db);

// {"mails", "sjablonen", "afgemeld"}.
Uitkomst<Json> bulkmail_lijst(Db& db);
// One mail with its attachments and its progress.
Uitkomst<Json> bulkmail_get(Db& db, std::int64_t id);
// The progress: {"id", "status", "melding", "loopt", "gestart", "klaarOp", "tellers", "ontvangers"}.
Uitkomst<Json> bulkmail_stand(Db& db, std::int64_t id);
// The same progress as a written answer (kern/jsontekst.h): its text, byte for byte the
// tree's. A watching screen asks for it every 1.5 s under the state lock, for every recipient
// of the mail: written straight from the rows, no object per recipient is built and freed.
Uitkomst<Json> bulkmail_stand_geschreven(Db& db, std::int64_t id);

}  // namespace vz
