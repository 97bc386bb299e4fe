#pragma once

#include "kern/dispatcher.h"

namespace vz {

// The bulk-mail dispatcher: every name beginning with "bulkmail_" or "emailafmeld" that the
// core does not know itself. It knows twenty names exactly (any other is "Onbekend commando: "
// and the name), takes the state lock per arm and, after a change, asks for the notice
// "bulkmail" (published once the lock is released).
Uitkomst<Json> bulkmail_opdracht(Opdracht& op);

// Registers the dispatcher under both prefixes.
void registreer_bulkmail(ArmRegister& r);

}  // namespace vz
