// The arms of users, roles and sign-in, and the sign-in gate they set on the register.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

// Adds the fourteen arms (the thirteen of the sub-dispatcher and wachtwoord_vergeten) and
// sets the sign-in gate.
void registreer_gebruikers(ArmRegister& r);

}  // namespace vz
