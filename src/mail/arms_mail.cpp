#include "mail/arms_mail.h"

#include "kern/argumenten.h"
#include "mail/algemeen.h"
#include "mail/instellingen.h"
#include "mail/logboek.h"
#include "mail/versturen.h"

namespace vz {

namespace {

// Each arm takes the state lock, reads its arguments under it and calls one handler; none
// publishes a change notice.
template <class F>
Arm met_id(F handler) {
    return [handler](Opdracht& op) {
        return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
            auto id = arg_geheel_getal(op.args, "id");
            if (!id) return fout(id.error());
            return handler(db, *id);
        });
    };
}

Uitkomst<Json> arm_mail_instellingen(Opdracht& op) {
    return op.vergrendeld(
        [&](Db& db) {
            return mail_instellingen(db, op.diensten.sleutelbos, arg_geheel_getal_optie(op.args, "cardsHandle"));
        });
}

Uitkomst<Json> arm_mail_instellingen_opslaan(Opdracht& op) {
    return op.vergrendeld([&](Db& db) { return mail_instellingen_opslaan(db, op.diensten.sleutelbos, op.args); });
}

Uitkomst<Json> arm_emaillog(Opdracht& op) {
    return op.vergrendeld([&](Db& db) { return emaillog(db, op.args); });
}

Uitkomst<Json> arm_algemene_documenten(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return algemene_documenten(db); });
}

Uitkomst<Json> arm_algemeen_document_toevoegen(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto naam = arg_tekst(op.args, "naam");
        if (!naam) return fout(naam.error());
        auto data = arg_tekst(op.args, "data");
        if (!data) return fout(data.error());
        auto oms = arg_tekst(op.args, "omschrijving");
        return algemeen_document_toevoegen(db, *naam, *data, oms ? *oms : std::string());
    });
}

Uitkomst<Json> arm_algemeen_document_omschrijving(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_geheel_getal(op.args, "id");
        if (!id) return fout(id.error());
        auto oms = arg_tekst(op.args, "omschrijving");
        if (!oms) return fout(oms.error());
        return algemeen_document_omschrijving(db, *id, *oms);
    });
}

Uitkomst<Json> arm_algemene_documenten_standaard(Opdracht& op) {
    const bool aan = op.args.is_object() && op.args.contains("aan") && op.args["aan"] == true;
    return op.vergrendeld([&](Db& db) { return algemene_documenten_standaard(db, aan); });
}

}  // namespace

void registreer_mail(ArmRegister& r) {
    r.exact("mail_instellingen", arm_mail_instellingen);
    r.exact("mail_instellingen_opslaan", arm_mail_instellingen_opslaan);
    r.exact("emaillog", arm_emaillog);
    r.exact("algemene_documenten", arm_algemene_documenten);
    r.exact("algemeen_document", met_id(algemeen_document));
    r.exact("algemeen_document_toevoegen", arm_algemeen_document_toevoegen);
    r.exact("algemeen_document_wissen", met_id(algemeen_document_wissen));
    r.exact("algemeen_document_omschrijving", arm_algemeen_document_omschrijving);
    r.exact("algemene_documenten_standaard", arm_algemene_documenten_standaard);
    registreer_mail_versturen(r);
}

}  // namespace vz
