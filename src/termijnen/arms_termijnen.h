// The opdracht arms of the recurring invoice schedules.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_termijnen(ArmRegister& r);

}  // namespace vz
