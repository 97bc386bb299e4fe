// The Peppol sub-dispatcher and the arms of the Peppol opdrachten.
//
// `peppol_opdracht` gets the database state unlocked: each arm takes and releases the state
// lock itself, so that no arm holds it while it waits for the access point. Names are
// matched exactly (case-sensitive); an unknown one is "Onbekend commando: " and the name.
// `cardsHandle` and `bedrijf` must be JSON integers within the signed 64-bit range (a text,
// 12.5 and 12.0 are refused with "<key> ontbreekt"); an arm reads its key before anything
// else happens.
//
// The command core's arms (registreer_peppyrus) pass the name, the arguments and the
// caller's name on without locking, and after a success publish one "peppolinbox" notice
// (new) per new inbox row, one "factuur" notice for the cardsHandle of peppol_status and
// peppol_versturen, and one per integer of the reply's "gewijzigd". peppol_versturen is
// refused first, under the lock, for a document another session is still making.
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

Uitkomst<PeppolUitkomst> peppol_opdracht(DatabaseStaat& staat, const Sleutelbos& bos, std::string_view naam,
                                         const Json& args, std::string_view door);

// The Peppol group of opdrachten.
void registreer_peppyrus(ArmRegister& r);

}  // namespace vz
