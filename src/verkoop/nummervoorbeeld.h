// The next document numbers as they would come out under proposed numbering settings, for
// the preferences screen. Nothing is stored.
#pragma once

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// `waarden` overlays the stored settings (doorlopend, perBedrijf, gatenVullen, letter,
// streepje, methode, minimaal, minimaalOfferte, eigen). Answers {nummers, jaar}: per company
// (one entry without a company when there is none) bedrijf, voorvoegsel, factuur, offerte,
// factuurNr, offerteNr. A failing read is the answer.
Uitkomst<Json> nummers_voorbeeld(Db& db, const Json& waarden);

}  // namespace vz
