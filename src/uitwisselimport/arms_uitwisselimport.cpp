/*
 * Registers the two import opdrachten with the dispatcher; each arm hands the database and the raw
 * arguments to the function that does the work.
 */
#include "uitwisselimport/arms_uitwisselimport.h"

#include "kern/dispatcher.h"
#include "uitwisselimport/controle.h"
#include "uitwisselimport/uitvoeren.h"

namespace vz {

void registreer_uitwisselimport(ArmRegister& r) {
    r.opdracht({.naam = "import_controle",
                .slot = Slotvorm::handler,
                .arm = [](Opdracht& op) { return import_controle(op.db(), op.args); }});
    r.opdracht({.naam = "import_uitvoeren",
                .args = {arg::tekst_optie("soort")},
                .slot = Slotvorm::handler,
                .meldingen = {"product", "klant"},
                .fouten = {Foutsoort::conflict},
                .arm = [](Opdracht& op) -> Uitkomst<Json> {
                    auto verslag = import_uitvoeren(op.db(), op.args, op.aanroeper.naam);
                    if (!verslag) return verslag;
                    // Reached only after a successful import, so a failed one gives no notice. A
                    // soort other than "producten", or none, is announced as "klant".
                    op.melden(op.tekst_optie("soort") == "producten" ? "product" : "klant", 0, false);
                    return verslag;
                }});
}

}  // namespace vz
