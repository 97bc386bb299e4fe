// The opdracht arms of document layout and templates, and those of series output (document/reeks.h).
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_document(ArmRegister& r);

}  // namespace vz
