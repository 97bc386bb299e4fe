// The import opdrachten that work on their arguments alone: import_velden,
// import_voorbeeld and import_herken. They take no state lock and run beside any other
// request; a failure text reaches the screen unchanged.
#pragma once

namespace vz {

class ArmRegister;

void registreer_uitwissel(ArmRegister& r);

}  // namespace vz
