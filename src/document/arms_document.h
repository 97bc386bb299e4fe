// The opdracht arms of document layout and templates.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_document(ArmRegister& r);

}  // namespace vz
