#include "uitgaven/direct_uitgaven.h"

#include "platform/bestandsopdracht.h"

namespace vz {

void registreer_direct_uitgaven(DirectRegister& r) {
    // The attachment's stored name comes from outside senders (received e-invoices, scans);
    // the shared steps use only its checked last component as a file name.
    bestandsopdrachten_registreren(r, "uitgavebijlage_open", "uitgavebijlage_bewaar", "uitgavebijlage", "uitgaven");
}

}  // namespace vz
