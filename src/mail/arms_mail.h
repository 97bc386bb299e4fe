#pragma once

#include "kern/dispatcher.h"

namespace vz {

// The arms of the mail settings, the e-mail log and the general documents.
void registreer_mail(ArmRegister& r);

}  // namespace vz
