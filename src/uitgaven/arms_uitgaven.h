#pragma once

#include <memory>

#include "bank/uitgavediensten.h"
#include "kern/dispatcher.h"

namespace vz {

// The arms of expenses and cost centres.
void registreer_uitgaven(ArmRegister& r);

// What the bank's expense opdrachten need of this module, for the program's services.
std::shared_ptr<const UitgaveDiensten> bank_uitgavediensten();

}  // namespace vz
