// The opdracht arms of the hours module: settings, employees, customer rates, the rate
// proposal, hours entries, trips and timers.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_uren(ArmRegister& r);

}  // namespace vz
