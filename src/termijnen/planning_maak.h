// Dealing with the next period of a schedule: making its invoice from the base invoice, or
// skipping it. Either way the period is recorded in `factuurplanninggemaakt` and Stap goes
// up by one, in the same transaction as the invoice: the invoice, its lines, the made row and
// the raised Stap appear together or not at all.
//
// The caller names the period it shows (`periode`, its first day). Only the schedule's next
// period is accepted, so a second workstation offering the same period, or a screen showing
// an old state, is turned away once the first one raised Stap.
//
// The invoice is an ordinary numbered invoice of the base invoice's customer and company
// (nieuw_document), with the base invoice's customer-facing header fields and a copy of all
// its lines; lines with a delivery date get the period's first day. The period codes
// ("[*PERIODE*]" and the others) are filled in the invoice's own language: escaped as HTML in
// the intro and closing texts (rich text), as they are in the line texts (plain text).
//
// Runs on the caller's connection under the dispatcher's database lock.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/db.h"
#include "kern/plaatshouders.h"
#include "kern/taal.h"

namespace vz {

// -> skipped {overgeslagen: true, periode, planningId}; made {cardsHandle, fullCardId, klantId,
// overgeslagen: false, periode, planningId}.
Uitkomst<Json> planning_maak(Db& db, std::int64_t planning_id, std::string_view periode, bool overslaan,
                             std::string_view door);

// Every "[*code*]" of each pair, in list order, replaced by its value as it is.
std::string plaatshouders_vervangen(const Plaatshouders& waarden, std::string_view tekst);

}  // namespace vz
