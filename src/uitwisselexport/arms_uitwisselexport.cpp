/*
 * Binds the two export opdrachten to the functions that query the database, and passes each result
 * on as it comes.
 */
#include "uitwisselexport/arms_uitwisselexport.h"

#include "kern/dispatcher.h"
#include "uitwisselexport/uitwisselexport.h"

namespace vz {

void registreer_uitwisselexport(ArmRegister& r) {
    r.opdracht({.naam = "export",
                .slot = Slotvorm::handler,
                .arm = [](Opdracht& op) {
                    ExportInvoer invoer = export_invoer_lezen(op.args, lokaal_jaar(op.diensten));
                    // Set after the arguments are read, so nothing in the request can decide it.
                    invoer.geschreven = true;
                    return exporteren(op.db(), invoer);
                }});
    r.opdracht({.naam = "export_keuzes",
                .slot = Slotvorm::handler,
                .arm = [](Opdracht& op) { return export_keuzes(op.db()); }});
}

}  // namespace vz
