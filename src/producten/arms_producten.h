// The opdracht arms of products, product groups, stock, product sets and product images.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_producten(ArmRegister& r);

}  // namespace vz
