// The opdracht arms of the recurring invoice schedules and of the instalments of a document.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_termijnen(ArmRegister& r);

}  // namespace vz
