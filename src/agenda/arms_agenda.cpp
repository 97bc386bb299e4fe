#include "agenda/arms_agenda.h"

#include "agenda/agenda.h"
#include "agenda/dagnummer.h"
#include "agenda/instellingen.h"
#include "kern/argumenten.h"

namespace vz {

namespace {

Uitkomst<Json> arm_agenda(Opdracht& op) {
    const std::int64_t vandaag = dag_van(agenda_nu(op.diensten.klok));
    return op.vergrendeld([&](Db& db) { return agenda_op(db, op.args, vandaag); });
}

Uitkomst<Json> arm_instellingen(Opdracht& op) {
    return op.vergrendeld([&](Db& db) { return agenda_instellingen(db); });
}

// A change of the settings or the labels: the notice names no record.
template <class F>
Arm wijzigend(F handler) {
    return [handler](Opdracht& op) -> Uitkomst<Json> {
        auto a = op.vergrendeld([&](Db& db) { return handler(db, op.args); });
        if (a) op.melden("agenda", 0);
        return a;
    };
}

}  // namespace

void registreer_agenda(ArmRegister& r) {
    r.exact("agenda", arm_agenda);
    r.exact("agenda_instellingen", arm_instellingen);
    r.exact("agenda_instellingen_opslaan", wijzigend(agenda_instellingen_opslaan));
    r.exact("agenda_label_opslaan", wijzigend(agenda_label_opslaan));
    r.exact("agenda_labels_volgorde", wijzigend(agenda_labels_volgorde));
    r.exact("agenda_label_verwijderen", wijzigend([](Db& db, const Json& args) -> Uitkomst<Json> {
                auto id = arg_geheel_getal(args, "id");
                if (!id) return fout(id.error());
                return agenda_label_verwijderen(db, *id);
            }));
}

}  // namespace vz
