// The direct command `herinnering_versturen`: one reminder letter with its invoice by mail
// (directly or through the user's mail program), as one PDF in the Documents folder, or on
// paper; then the step is recorded on the invoice.
#pragma once

#include "platform/direct.h"

namespace vz {

void registreer_direct_herinnering(DirectRegister& r);

}  // namespace vz
