// The opdracht arms of online quote approval.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_offerteakkoord(ArmRegister& r);

}  // namespace vz
