#include "uitwisselimport/arms_uitwisselimport.h"

#include "kern/dispatcher.h"
#include "uitwisselimport/controle.h"
#include "uitwisselimport/uitvoeren.h"

namespace vz {

void registreer_uitwisselimport(ArmRegister& r) {
    r.exact("import_controle", [](Opdracht& op) {
        return op.vergrendeld([&](Db& db) { return import_controle(db, op.args); });
    });
    r.exact("import_uitvoeren", [](Opdracht& op) -> Uitkomst<Json> {
        auto verslag = op.vergrendeld([&](Db& db) { return import_uitvoeren(db, op.args, op.aanroeper.naam); });
        if (!verslag) return verslag;
        const auto soort = op.args.is_object() ? op.args.find("soort") : op.args.end();
        const bool producten = soort != op.args.end() && soort->is_string() && *soort == "producten";
        op.melden(producten ? "product" : "klant", 0, false);
        return verslag;
    });
}

}  // namespace vz
