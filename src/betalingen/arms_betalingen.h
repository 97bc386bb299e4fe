// The opdracht arms of payments: betaling_registreren, betaling_verwijderen and betalingen.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_betalingen(ArmRegister& r);

}  // namespace vz
