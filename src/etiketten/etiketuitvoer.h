// The direct command etiket_uitvoer: labels printed, or saved as a PDF, from the request of
// the Labels screen.
//
// The document is asked for along the routing (the opdracht etiket_html), so on a workstation
// the main computer makes it while the printer, the save dialog and the PDF stay here. The
// printer correction of this workstation goes into the document only when printing: a PDF
// never carries it. The page size is the format's paper, so labels come out at 100 %.
#pragma once

#include "platform/direct.h"

namespace vz {

void registreer_direct_etiketten(DirectRegister& r);

}  // namespace vz
