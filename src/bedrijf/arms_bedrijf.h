// The opdracht arms of the own companies, the preferences and the standard texts.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_bedrijf(ArmRegister& r);

}  // namespace vz
