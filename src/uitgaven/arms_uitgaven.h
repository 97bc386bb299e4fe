#pragma once

#include "kern/dispatcher.h"

namespace vz {

// The arms of expenses and cost centres.
void registreer_uitgaven(ArmRegister& r);

}  // namespace vz
