// The opdracht arms of the reports and the dashboard arm.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_rapportages(ArmRegister& r);

}  // namespace vz
