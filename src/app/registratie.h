// Start-up's one place that knows every module's arms.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

// Calls registreer_<module> of every module, in a fixed order. The program entry calls it
// once, explicitly, and hands the register to the call task and the local road; no module
// registers itself from a static initialiser.
void alle_arms_registreren(ArmRegister& r);

}  // namespace vz
