// The desktop side of packing slips: the direct command pakbon_uitvoer prints the slips, saves
// them as a PDF, puts them in a mail for the mail program or sends them. The HTML comes from
// the opdracht pakbon_html along the routing, so on a workstation the main computer makes it
// while printing, dialogs and files stay on the workstation.
#pragma once

#include "platform/direct.h"

namespace vz {

void registreer_direct_pakbon(DirectRegister& r);

}  // namespace vz
