// The Peppol opdrachten.
//
// Each arm that waits for the access point takes and releases the state lock itself, so that
// no arm holds it while it waits. `cardsHandle` and `bedrijf` must be JSON integers within
// the signed 64-bit range (a text, 12.5 and 12.0 are refused with "<key> ontbreekt").
//
// After a success an arm publishes one "peppolinbox" notice (new) per new inbox row, one
// "factuur" notice for the cardsHandle of peppol_status and peppol_versturen, and one per
// integer of the reply's "gewijzigd". peppol_versturen is refused first, under the lock, for
// a document another session is still making.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/staat.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"

namespace vz {

struct PeppolUitkomst {
    Json antwoord;
    std::vector<std::int64_t> nieuw;  // ids of the peppolinbox rows the call added
};

// The Peppol group of opdrachten.
void registreer_peppyrus(ArmRegister& r);

}  // namespace vz
