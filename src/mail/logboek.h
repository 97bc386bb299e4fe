// The e-mail log: one row of `emaillog` per delivery attempt, and the list of a period.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "mail/uitgaand.h"

namespace vz {

// Writes the row of one delivery (`fout` the failure message, nothing when sent) and, for
// a sent document mail, "Gelukt" in the document's history. Never fails towards the
// caller: a database failure goes to standard error as "e-mail logboek: " and the text.
void emaillog_schrijven(Db& db, const UitgaandeMail& mail, const std::optional<std::string>& fout,
                        std::string_view door);

// The opdracht `emaillog` {van, tot, alleenMislukt}: {rijen (newest first, at most 5000), meer, max}.
Uitkomst<Json> emaillog(Db& db, const Json& args);

}  // namespace vz
