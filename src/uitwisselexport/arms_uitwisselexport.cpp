#include "uitwisselexport/arms_uitwisselexport.h"

#include "kern/dispatcher.h"
#include "uitwisselexport/uitwisselexport.h"

namespace vz {

void registreer_uitwisselexport(ArmRegister& r) {
    r.exact("export", [](Opdracht& op) {
        ExportInvoer invoer = export_invoer_lezen(op.args, lokaal_jaar(op.diensten));
        invoer.geschreven = true;
        return op.vergrendeld([&](Db& db) { return exporteren(db, invoer); });
    });
    r.exact("export_keuzes", [](Opdracht& op) { return op.vergrendeld([](Db& db) { return export_keuzes(db); }); });
}

}  // namespace vz
