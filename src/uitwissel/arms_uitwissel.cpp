#include "uitwissel/arms_uitwissel.h"

#include "kern/dispatcher.h"
#include "uitwissel/importherken.h"
#include "uitwissel/importvelden.h"

namespace vz {

void registreer_uitwissel(ArmRegister& r) {
    r.exact("import_velden", [](Opdracht& op) { return import_velden(op.args); });
    r.exact("import_voorbeeld", [](Opdracht& op) { return import_voorbeeld(op.args); });
    r.exact("import_herken", [](Opdracht& op) { return import_herken(op.args); });
}

}  // namespace vz
