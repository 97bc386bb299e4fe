#include "verkoop/arms_verkoop.h"

#include "kern/argumenten.h"
#include "verkoop/factuur_bewerk.h"

namespace vz {

namespace {

// The editor asks this after every change: recalculate without saving. It takes no edit
// lock, writes nothing and publishes no notice; the handle is read under the state lock.
Uitkomst<Json> arm_factuur_reken(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto handle = arg_geheel_getal(op.args, "cardsHandle");
        if (!handle) return fout(handle.error());
        return factuur_reken(db, *handle, op.args);
    });
}

}  // namespace

void registreer_verkoop(ArmRegister& r) { r.exact("factuur_reken", arm_factuur_reken); }

}  // namespace vz
