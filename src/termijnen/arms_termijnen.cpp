#include "termijnen/arms_termijnen.h"

#include "kern/argumenten.h"
#include "termijnen/planning_arms.h"
#include "termijnen/planning_overzicht.h"
#include "termijnen/termijnen_opslaan.h"
#include "termijnen/termijnen_overzicht.h"
#include "verkoop/factuur.h"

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

Uitkomst<Json> arm_termijnen(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto handle = arg_geheel_getal(op.args, "cardsHandle");
        if (!handle) return fout(handle.error());
        return termijnen_overzicht(db, *handle);
    });
}

// The arguments are read before the lock; a list that does not read as instalments changes
// nothing. A saved schedule tells open windows to reload the document.
Uitkomst<Json> arm_termijnen_opslaan(Opdracht& op) {
    auto handle = arg_geheel_getal(op.args, "cardsHandle");
    if (!handle) return fout(handle.error());
    std::vector<TermijnInvoer> lijst;
    if (op.args.is_object()) {
        if (auto t = op.args.find("termijnen"); t != op.args.end()) {
            auto gelezen = termijnen_lezen(*t);
            if (!gelezen) return fout("termijnen: " + gelezen.error());
            lijst = std::move(*gelezen);
        }
    }
    auto antwoord = op.vergrendeld([&](Db& db) { return termijnen_opslaan(db, *handle, lijst, op.aanroeper.naam); });
    if (antwoord) op.melden("factuur", *handle, false);
    return antwoord;
}

}  // namespace

void registreer_termijnen(ArmRegister& r) {
    r.exact("planningen", arm_planningen);
    r.exact("planning", arm_planning);
    r.exact("planning_aan_de_beurt", arm_planning_aan_de_beurt);
    registreer_planning_wijzigen(r);
    r.exact("termijnen", arm_termijnen);
    r.exact("termijnen_opslaan", arm_termijnen_opslaan);
    // The document loader sits below this module and shows a document's own schedule through it.
    termijnen_overzicht_zetten([](Db& db, std::int64_t handle) -> Uitkomst<Json> { return termijnen_voor_document(db, handle); });
}

}  // namespace vz
