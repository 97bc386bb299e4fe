// The opdracht arms of projects: the list, detail and choices, linking, the parts editor's
// helpers, and the saves and deletions with their change notices.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_projecten(ArmRegister& r);

}  // namespace vz
