// The whole schedule of one document in one record (`TermijnenOverzicht`): the answer of the
// opdracht `termijnen`, which the instalments window shows, and what the document loader
// shows of a document's own schedule. Reads only, on the caller's connection under the state
// lock; nothing is cached, every state is derived from the rows of this moment.
#pragma once

#include <cstdint>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// {document, modus, termijnen, samenvatting}; a missing document gives
// "Dit document bestaat niet (meer)." in the thread's language.
Uitkomst<Json> termijnen_overzicht(Db& db, std::int64_t handle);

// What the document loader shows of the document's own schedule: {aantal, modus, termijnen}.
// `aantal` is the number of instalments (0 on any failure); `modus` and `termijnen` are those
// of termijnen_overzicht when there is at least one, else null (also when the overview fails).
Json termijnen_voor_document(Db& db, std::int64_t handle);

}  // namespace vz
