#pragma once

#include "platform/direct.h"

namespace vz {

// `uitgavebijlage_open` and `uitgavebijlage_bewaar`: an expense attachment opened from a
// temporary folder, or saved as a copy in the Downloads folder.
void registreer_direct_uitgaven(DirectRegister& r);

}  // namespace vz
