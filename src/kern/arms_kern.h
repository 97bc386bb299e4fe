// The arms of the command core itself: sessies, db_info, modules, modules_opslaan.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_kern(ArmRegister& r);

}  // namespace vz
