// The opdracht arms of the bank: one arm for the bank group, registered under each bank name
// whose part of the bank has landed.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_bank(ArmRegister& r);

}  // namespace vz
