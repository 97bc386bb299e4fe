#pragma once

#include "kern/dispatcher.h"

namespace vz {

// Declares bulk mail's twenty opdrachten: each takes the state lock as it needs and, after a
// change, asks for the notice "bulkmail" (published once the lock is released).
void registreer_bulkmail(ArmRegister& r);

}  // namespace vz
