// The opdracht arms of the calendar. Reading ones publish nothing; every change publishes the
// notice "agenda" (id 0 for the settings and labels) once it has succeeded, so that every open
// calendar and reminder panel reloads.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_agenda(ArmRegister& r);

}  // namespace vz
