#include "uitwissel/arms_uitwissel.h"

#include "kern/dispatcher.h"
#include "uitwissel/importherken.h"
#include "uitwissel/importvelden.h"

namespace vz {

void registreer_uitwissel(ArmRegister& r) {
    // These read the workbook the request names and its own options; none touches the database.
    r.opdracht({.naam = "import_velden", .slot = Slotvorm::geen, .arm = [](Opdracht& op) { return import_velden(op.args); }});
    r.opdracht({.naam = "import_voorbeeld",
                .slot = Slotvorm::geen,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = [](Opdracht& op) { return import_voorbeeld(op.args); }});
    r.opdracht({.naam = "import_herken",
                .slot = Slotvorm::geen,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = [](Opdracht& op) { return import_herken(op.args); }});
}

}  // namespace vz
