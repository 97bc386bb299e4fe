#include "kern/registratie.h"

#include "document/arms_document.h"
#include "kern/arms_kern.h"
#include "verkoop/arms_verkoop.h"

namespace vz {

// One line per module folder; a module adds its own line when its arms land.
void alle_arms_registreren(ArmRegister& r) {
    registreer_kern(r);
    registreer_verkoop(r);
    registreer_document(r);
}

}  // namespace vz
