// The direct command document_peppol: an invoice sent as an e-invoice, with its PDF inside
// when the user asks for it. The PDF is made on this computer from the same HTML as the
// preview; the sending itself (opdracht `peppol_versturen`) runs along the routing, so a
// workstation sends through the main computer, which records the sending.
#pragma once

#include "platform/direct.h"

namespace vz {

void registreer_direct_peppol(DirectRegister& r);

}  // namespace vz
