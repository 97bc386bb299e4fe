// Start-up's one place that knows every module's arms.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

// Calls registreer_<module> of every module, in a fixed order. The program entry calls it
// once, explicitly, and hands the register to the call task and the local road; no module
// registers itself from a static initialiser.
// It also sets the upgrade steps' hooks (stap_haken_zetten), since the program entry calls it
// before any database is opened.
void alle_arms_registreren(ArmRegister& r);

// Hands the upgrade steps the work of other subsystems they need (the users' takeover).
// Safe to call more than once; the takeover without a window calls it too.
void stap_haken_zetten();

}  // namespace vz
