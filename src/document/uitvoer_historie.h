// Output history: a document was printed, saved as PDF or handed to the mail program.
//
// The opdracht `document_uitvoer` {soort, documenten: [{cardsHandle, bestand?}]} writes one
// history row per document through actie_loggen, all in one transaction: "afdrukken"
// category 5 (no description), "pdf" category 6 (the file name of `bestand`),
// "mailprogramma" category 7 ("Klaargezet"). Documents that do not exist, are still being
// made or are scheduled invoices are passed over silently. The arm answers {"gelogd": n}
// and publishes a "factuur" notice for each recorded document, in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"

namespace vz {

// The text after the last slash or backslash ("C:\map\f.pdf" -> "f.pdf", "map/" -> "").
std::string bestandsnaam_van_pad(std::string_view pad);

// Writes the rows; answers the recorded document numbers in order. `door` is the caller's
// display name. A kind that is not one of the three: "Onbekende uitvoer: <soort>".
Uitkomst<std::vector<std::int64_t>> document_uitvoer(Db& db, const Json& args, std::string_view door);

void registreer_uitvoer(ArmRegister& r);

}  // namespace vz
