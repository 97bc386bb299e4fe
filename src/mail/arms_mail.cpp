#include "mail/arms_mail.h"

#include "mail/algemeen.h"
#include "mail/instellingen.h"
#include "mail/logboek.h"
#include "mail/versturen.h"

namespace vz {

namespace {

// Each arm runs under the state lock the frame holds and calls one handler; none publishes a
// change notice.
template <class F>
Arm met_id(F handler) {
    return [handler](Opdracht& op) { return handler(op.db(), op.geheel("id")); };
}

// The password is read from the credential store before the lock is taken.
Uitkomst<Json> arm_mail_instellingen(Opdracht& op) {
    auto vooraf = smtp_wachtwoord_voorlezen(op.staat, op.diensten.sleutelbos);
    if (!vooraf) return fout(vooraf.error());
    const auto h = op.geheel_optie("cardsHandle");
    return op.vergrendeld([&](Db& db) { return mail_instellingen(db, *vooraf, h); });
}

// The settings' fields are the module's to read; it takes the lock itself.
Uitkomst<Json> arm_mail_instellingen_opslaan(Opdracht& op) {
    return mail_instellingen_opslaan(op.staat, op.diensten.sleutelbos, op.args);
}

// So are the log's filters.
Uitkomst<Json> arm_emaillog(Opdracht& op) { return emaillog(op.db(), op.args); }

Uitkomst<Json> arm_algemene_documenten(Opdracht& op) { return algemene_documenten(op.db()); }

Uitkomst<Json> arm_algemeen_document_toevoegen(Opdracht& op) {
    return algemeen_document_toevoegen(op.db(), op.tekst("naam"), op.tekst("data"),
                                       op.tekst_optie("omschrijving").value_or(std::string()));
}

Uitkomst<Json> arm_algemeen_document_omschrijving(Opdracht& op) {
    return algemeen_document_omschrijving(op.db(), op.geheel("id"), op.tekst("omschrijving"));
}

Uitkomst<Json> arm_algemene_documenten_standaard(Opdracht& op) {
    return algemene_documenten_standaard(op.db(), op.waar("aan"));
}

}  // namespace

void registreer_mail(ArmRegister& r) {
    using S = Slotvorm;
    r.opdracht({.naam = "mail_instellingen", .args = {arg::geheel_optie("cardsHandle")}, .slot = S::fase,
                .sleutelbos = true, .arm = arm_mail_instellingen});
    r.opdracht({.naam = "mail_instellingen_opslaan", .slot = S::fase, .sleutelbos = true,
                .arm = arm_mail_instellingen_opslaan});
    r.opdracht({.naam = "emaillog", .slot = S::handler, .arm = arm_emaillog});
    r.opdracht({.naam = "algemene_documenten", .slot = S::handler, .arm = arm_algemene_documenten});
    r.opdracht({.naam = "algemeen_document", .args = {arg::geheel("id")}, .slot = S::handler,
                .arm = met_id(algemeen_document)});
    r.opdracht({.naam = "algemeen_document_toevoegen",
                .args = {arg::tekst("naam"), arg::tekst("data"), arg::tekst_optie("omschrijving")},
                .slot = S::handler,
                .arm = arm_algemeen_document_toevoegen});
    r.opdracht({.naam = "algemeen_document_wissen", .args = {arg::geheel("id")}, .slot = S::handler,
                .arm = met_id(algemeen_document_wissen)});
    r.opdracht({.naam = "algemeen_document_omschrijving", .args = {arg::geheel("id"), arg::tekst("omschrijving")},
                .slot = S::handler, .arm = arm_algemeen_document_omschrijving});
    r.opdracht({.naam = "algemene_documenten_standaard", .args = {arg::vlag("aan")}, .slot = S::handler,
                .arm = arm_algemene_documenten_standaard});
    registreer_mail_versturen(r);
}

}  // namespace vz
