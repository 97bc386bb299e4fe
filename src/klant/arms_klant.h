// The opdracht arms of the customers, their attachments and the address-block preview.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_klant(ArmRegister& r);

}  // namespace vz
