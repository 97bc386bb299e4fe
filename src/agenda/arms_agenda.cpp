#include "agenda/arms_agenda.h"

#include "agenda/afspraken.h"
#include "agenda/agenda.h"
#include "agenda/dagnummer.h"
#include "agenda/herinneringen.h"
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

Uitkomst<Json> arm_afspraak(Opdracht& op) {
    auto id = arg_geheel_getal(op.args, "id");
    if (!id) return fout(id.error());
    return op.vergrendeld([&](Db& db) { return afspraak(db, *id); });
}

// A save or a drag: answers and announces the saved row.
template <class F>
Arm rij_wijzigend(F handler) {
    return [handler](Opdracht& op) -> Uitkomst<Json> {
        auto id = op.vergrendeld([&](Db& db) { return handler(db, op.args); });
        if (!id) return fout(id.error());
        op.melden("agenda", *id);
        return Json{{"id", *id}};
    };
}

Uitkomst<Json> arm_afspraak_verwijderen(Opdracht& op) {
    auto r = op.vergrendeld([&](Db& db) { return afspraak_verwijderen(db, op.args); });
    if (!r) return fout(r.error());
    const std::int64_t id = verwijder_melding_id(op.args);
    op.melden("agenda", id);
    return Json{{"id", id}};
}

Uitkomst<Json> arm_agenda_wissen(Opdracht& op) {
    auto n = op.vergrendeld([&](Db& db) { return agenda_wissen(db); });
    if (!n) return fout(n.error());
    op.melden("agenda", 0);
    return Json{{"gewist", *n}};
}

Uitkomst<Json> arm_herinneringen(Opdracht& op) {
    const double nu = agenda_nu(op.diensten.klok);
    return op.vergrendeld([&](Db& db) { return agenda_herinneringen(db, nu); });
}

// Announces the first reminder written (0 when none), also when nothing was written.
Uitkomst<Json> arm_herinnering(Opdracht& op) {
    const double nu = agenda_nu(op.diensten.klok);
    auto ids = op.vergrendeld([&](Db& db) { return agenda_herinnering(db, op.args, nu); });
    if (!ids) return fout(ids.error());
    op.melden("agenda", ids->empty() ? 0 : ids->front());
    return Json{{"ids", *ids}};
}

}  // namespace

void registreer_agenda(ArmRegister& r) {
    r.exact("agenda", arm_agenda);
    r.exact("afspraak", arm_afspraak);
    r.exact("afspraak_opslaan", rij_wijzigend(afspraak_opslaan));
    r.exact("afspraak_verplaatsen", rij_wijzigend(afspraak_verplaatsen));
    r.exact("afspraak_verwijderen", arm_afspraak_verwijderen);
    r.exact("agenda_wissen", arm_agenda_wissen);
    r.exact("agenda_herinneringen", arm_herinneringen);
    r.exact("agenda_herinnering", arm_herinnering);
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
