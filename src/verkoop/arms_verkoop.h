// The opdracht arms of the sales documents that live in this folder.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_verkoop(ArmRegister& r);

}  // namespace vz
