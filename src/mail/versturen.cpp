/*
 * Carries out the commands that send a mail, test the connection and send a test mail. Each one
 * works in phases: read the password without the state lock, prepare the mail under it, then use
 * the network without it. The UitgaandeMail made under the lock carries everything across to the
 * network phase. A normal send takes the lock once more to write the mail log; the two tests leave
 * no log entry.
 */
#include "mail/versturen.h"

#include "kern/argumenten.h"
#include "kern/taal.h"
#include "mail/afleveren.h"
#include "mail/instellingen.h"
#include "mail/logboek.h"
#include "mail/systeemmails.h"
#include "mail/voorbereiden.h"

namespace vz {

namespace {

Json verstuurd_antwoord(const UitgaandeMail& m) {
    return Json{{"aan", adressen_samenvoegen(m.aan)},
                {"via", m.instellingen.methode == 1 ? m.instellingen.host : std::string("VELDORIX")}};
}

// The check is optional: without a mail service or without this function in it, the document
// counts as ready.
Uitkomst<void> nog_in_aanmaak(const Diensten& diensten, Db& db, std::int64_t handle, const std::string& sessie) {
    if (!diensten.mail || !diensten.mail->nog_in_aanmaak) return gelukt();
    return diensten.mail->nog_in_aanmaak(db, handle, sessie);
}

Uitkomst<Json> arm_mail_versturen(Opdracht& op) { return mail_versturen_uitvoeren(op, op.args, true, true); }

// The password of the stored and of the typed settings comes from the credential store before
// the lock is taken.
Uitkomst<Json> arm_mail_testen(Opdracht& op) {
    auto vooraf = smtp_wachtwoord_voorlezen(op.staat, op.diensten.sleutelbos, &op.args);
    if (!vooraf) return fout(vooraf.error());
    auto m = op.vergrendeld([&](Db& db) { return mail_voorbereiden(db, *vooraf, op.args, true); });
    if (!m) return fout(m.error());
    // Runs on the prepared copy after the lock is released, as a slow server may keep it waiting.
    auto t = mail_testen(*m);
    if (!t) return fout(t.error());
    return Json(*t);
}

Uitkomst<Json> arm_mail_testmail(Opdracht& op) {
    auto vooraf = smtp_wachtwoord_voorlezen(op.staat, op.diensten.sleutelbos, &op.args);
    if (!vooraf) return fout(vooraf.error());
    auto m = op.vergrendeld([&](Db& db) { return mail_testmail(db, *vooraf, op.args); });
    if (!m) return fout(m.error());
    if (auto a = mail_afleveren(*m); !a) return fout(a.error());
    return verstuurd_antwoord(*m);
}

}  // namespace

Uitkomst<void> mail_afleveren_en_loggen(Opdracht& op, const UitgaandeMail& mail) {
    // Outside the lock: the network may take minutes while other opdrachten go on.
    const auto afgeleverd = mail_afleveren(mail);
    std::optional<std::string> fouttekst;
    if (!afgeleverd) fouttekst = afgeleverd.error();
    // Runs for both outcomes: an empty fouttekst records a delivery, a filled one the failure.
    // Only afterwards is the delivery error returned, so a failed mail is logged too.
    auto log = op.vergrendeld([&](Db& db) -> Uitkomst<void> {
        emaillog_schrijven(db, mail, fouttekst, op.aanroeper.naam);
        return gelukt();
    });
    // The mail went out (or failed) but cannot be logged: the lock's text is the answer.
    if (!log) return fout(log.error());
    if (fouttekst) return fout(*fouttekst);
    return gelukt();
}

Uitkomst<Json> mail_versturen_uitvoeren(Opdracht& op, const Json& args, bool document_controle, bool melden) {
    const auto handle = arg_geheel_getal_optie(args, "cardsHandle");
    // Done before the password is read and the mail prepared, so a document still being made stops
    // the send early. Without a cardsHandle there is nothing to check.
    if (document_controle && handle) {
        auto c = op.vergrendeld([&](Db& db) { return nog_in_aanmaak(op.diensten, db, *handle, op.aanroeper.sessie); });
        if (!c) return fout(c.error());
    }
    // Unlike the tests, this passes no arguments, because a real send uses the stored settings and
    // not typed ones.
    auto vooraf = smtp_wachtwoord_voorlezen(op.staat, op.diensten.sleutelbos);
    if (!vooraf) return fout(vooraf.error());
    auto m = op.vergrendeld([&](Db& db) { return mail_voorbereiden(db, *vooraf, args, false); });
    if (!m) return fout(m.error());
    if (auto a = mail_afleveren_en_loggen(op, *m); !a) return fout(a.error());
    // Reached only after delivery and logging both succeeded. The handle comes from the prepared
    // mail, not from the argument.
    if (melden && m->cards_handle) op.melden("factuur", *m->cards_handle);
    return verstuurd_antwoord(*m);
}

// All three commands use Slotvorm::fase because their arms take the lock themselves, for short
// stretches, through op.vergrendeld.
void registreer_mail_versturen(ArmRegister& r) {
    // The mail's fields are the module's to read (mail_voorbereiden); the network is met
    // without the state lock.
    r.opdracht({.naam = "mail_versturen",
                .args = {arg::geheel_optie("cardsHandle")},
                .slot = Slotvorm::fase,
                .wachten = {Wachtsoort::document},
                .meldingen = {"factuur"},
                .fouten = {Foutsoort::buitendienst},
                .sleutelbos = true,
                .arm = arm_mail_versturen});
    // The two tests declare no meldingen, since their arms never call op.melden.
    r.opdracht({.naam = "mail_testen", .slot = Slotvorm::fase, .fouten = {Foutsoort::buitendienst},
                .sleutelbos = true, .arm = arm_mail_testen});
    r.opdracht({.naam = "mail_testmail", .slot = Slotvorm::fase, .fouten = {Foutsoort::buitendienst},
                .sleutelbos = true, .arm = arm_mail_testmail});
}

}  // namespace vz
