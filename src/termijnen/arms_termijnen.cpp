#include "termijnen/arms_termijnen.h"

#include "kern/argumenten.h"
#include "termijnen/planning_overzicht.h"

namespace vz {

namespace {

// The read arms lock the state for their one handler call and publish nothing.
Uitkomst<Json> arm_planningen(Opdracht& op) { return op.vergrendeld([](Db& db) { return planningen(db); }); }

Uitkomst<Json> arm_planning(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_geheel_getal(op.args, "planningId");
        if (!id) return fout(id.error());
        return planning_detail(db, *id);
    });
}

Uitkomst<Json> arm_planning_aan_de_beurt(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return planning_aan_de_beurt(db); });
}

}  // namespace

void registreer_termijnen(ArmRegister& r) {
    r.exact("planningen", arm_planningen);
    r.exact("planning", arm_planning);
    r.exact("planning_aan_de_beurt", arm_planning_aan_de_beurt);
}

}  // namespace vz
