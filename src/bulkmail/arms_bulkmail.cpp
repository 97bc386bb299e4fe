/*
 * Turns the named bulk mail and unsubscribe commands into calls on the bulk mail and mail modules.
 * An arm reads its arguments from the Opdracht, stops at the first error and returns a Json reply;
 * arms that change stored data also send a "bulkmail" notice once the change has succeeded. Short
 * database work goes through op.db(), while attachment decoding, sending and test delivery keep
 * their slow steps outside the lock. registreer_bulkmail ties each arm to its command name,
 * arguments, tables and slot, and these must match what the arm does.
 */
#include "bulkmail/arms_bulkmail.h"

#include <array>
#include <string_view>
#include <utility>

#include "bulkmail/bijlagen.h"
#include "bulkmail/bulkmail.h"
#include "bulkmail/invullen.h"
#include "bulkmail/kandidaten.h"
#include "bulkmail/opslaan.h"
#include "bulkmail/overzicht.h"
#include "bulkmail/versturen.h"
#include "mail/afleveren.h"
#include "mail/instellingen.h"
#include "mail/mime.h"
#include "mail/voorbereiden.h"

namespace vz {

namespace {

// Gives 0 when the reply has no "id" or holds it as something other than an integer: {"id": 12}
// gives 12, {"id": "12"} gives 0. The notice is then still sent, without pointing at a particular
// mail.
std::int64_t antwoord_id(const Json& antwoord) {
    if (auto it = antwoord.find("id"); it != antwoord.end() && it->is_number_integer()) return it->get<std::int64_t>();
    return 0;
}

// The reply of a handler that wrote, with the notice of the reply's id.
Uitkomst<Json> met_melding(Opdracht& op, Uitkomst<Json> u) {
    // A failed result passes through unchanged and sends no notice, so listeners are not told of a
    // write that did not happen.
    if (u) op.melden("bulkmail", antwoord_id(*u));
    return u;
}

// The ids and texts are read as bulk mail has always read them: an id may come as a text of
// digits or a fraction, a text is trimmed; so they are declared as values and read here.
Uitkomst<std::int64_t> id_van(const Opdracht& op) { return bulkmail_id(op.waarde("id")); }
// Because of the trimming, a text of blanks arrives here as empty, and the empty() checks in the
// arms catch it too.
std::string tekst_van(const Opdracht& op, std::string_view k) { return bulkmail_tekst(op.waarde(k)); }

Uitkomst<Json> arm_lijst(Opdracht& op) { return bulkmail_lijst(op.db()); }

Uitkomst<Json> arm_get(Opdracht& op) {
    auto id = id_van(op);
    if (!id) return fout(id.error());
    return bulkmail_get(op.db(), *id);
}

Uitkomst<Json> arm_stand(Opdracht& op) {
    Db& db = op.db();
    // Recovery comes before the id is even read, so that the state returned is not that of a mail
    // still marked "bezig" by a program that has ended. It therefore also runs when the id is then
    // refused.
    if (auto h = bulkmail_herstel(db); !h) return fout(h.error());
    auto id = id_van(op);
    if (!id) return fout(id.error());
    return bulkmail_stand_geschreven(db, *id);
}

// The mail's fields are the module's to read (bulkmail_opslaan, bulkmail_inhoud_uit_args).
Uitkomst<Json> arm_opslaan(Opdracht& op) {
    return met_melding(op, bulkmail_opslaan(op.db(), op.aanroeper.naam, op.args));
}

// The notice carries the id from the reply, not the id of the source mail passed in.
Uitkomst<Json> arm_kopie(Opdracht& op) {
    auto id = id_van(op);
    if (!id) return fout(id.error());
    return met_melding(op, bulkmail_kopieren(op.db(), op.aanroeper.naam, *id, false, ""));
}

// Uses the same copying function as arm_kopie, with the template flag set and a name given. The
// name is checked before the id, so a call lacking both gets the message about the name.
Uitkomst<Json> arm_als_sjabloon(Opdracht& op) {
    const std::string naam = tekst_van(op, "naam");
    if (naam.empty()) return fout(sjabloon_zonder_naam());
    auto id = id_van(op);
    if (!id) return fout(id.error());
    return met_melding(op, bulkmail_kopieren(op.db(), op.aanroeper.naam, *id, true, naam));
}

Uitkomst<Json> arm_verwijderen(Opdracht& op) {
    auto id = id_van(op);
    if (!id) return fout(id.error());
    // The result of the removal is only tested for failure; notice and reply both use the id that
    // was asked for.
    if (auto u = bulkmail_verwijderen(op.db(), *id); !u) return fout(u.error());
    op.melden("bulkmail", *id);
    return Json{{"id", *id}};
}

Uitkomst<Json> arm_sjabloon_toepassen(Opdracht& op) {
    auto id = id_van(op);
    if (!id) return fout(id.error());
    // Two ids play a part here: the mail that is changed and the template it is filled from. The
    // notice below names the mail, since the template is only the source.
    auto sjabloon = bulkmail_getal(op.waarde("sjabloonId"));
    if (!sjabloon) return fout("sjabloonId ontbreekt");
    auto u = bulkmail_sjabloon_toepassen(op.db(), op.aanroeper.naam, *id, *sjabloon);
    if (u) op.melden("bulkmail", *id);
    return u;
}

Uitkomst<Json> arm_bijlage(Opdracht& op) {
    auto id = id_van(op);
    if (!id) return fout(id.error());
    // Decoded before the lock: a damaged file is refused without waiting for the database.
    auto inhoud = bijlage_base64_lezen(tekst_van(op, "data"));
    if (!inhoud) return fout(inhoud.error());
    // Only the storing runs under the lock. The lambda borrows the id and the decoded content from
    // this function, and the notice follows when the result is known.
    auto u = op.vergrendeld([&](Db& db) {
        return bulkmail_bijlage_toevoegen(db, op.aanroeper.naam, *id, tekst_van(op, "naam"), *inhoud);
    });
    if (u) op.melden("bulkmail", *id);
    return u;
}

// An attachment is addressed by its mail's id together with its name; it has no id of its own in
// this command.
Uitkomst<Json> arm_bijlage_weg(Opdracht& op) {
    auto id = id_van(op);
    if (!id) return fout(id.error());
    auto u = bulkmail_bijlage_verwijderen(op.db(), op.aanroeper.naam, *id, tekst_van(op, "naam"));
    if (u) op.melden("bulkmail", *id);
    return u;
}

Uitkomst<Json> arm_basis(Opdracht& op) { return bulkmail_basis(op.db()); }

Uitkomst<Json> arm_kandidaten(Opdracht& op) { return bulkmail_kandidaten(op.db()); }

Uitkomst<Json> arm_afmeldingen(Opdracht& op) { return emailafmeldingen_lijst(op.db()); }

// The sending thread takes the lock itself, per recipient.
Uitkomst<Json> arm_start(Opdracht& op) {
    // Receives the state and the key store instead of a database. This arm sends no notice itself.
    auto id = id_van(op);
    if (!id) return fout(id.error());
    return bulkmail_start(op.staat, op.diensten.sleutelbos, op.aanroeper, *id);
}

Uitkomst<Json> arm_opnieuw(Opdracht& op) {
    auto id = id_van(op);
    if (!id) return fout(id.error());
    return bulkmail_opnieuw(op.staat, op.diensten.sleutelbos, op.aanroeper, *id);
}

Uitkomst<Json> arm_pauze(Opdracht& op) {
    auto id = id_van(op);
    if (!id) return fout(id.error());
    Db& db = op.db();
    // A mail left "bezig" by an ended program is recovered first, so its recipient in
    // delivery does not stay "bezig" for ever.
    if (auto h = bulkmail_herstel(db); !h) return fout(h.error());
    // The condition on Status makes this a change from "bezig" only: a mail that has any other
    // status keeps both its Status and its Melding. That is no error; the caller simply gets the
    // current state back.
    if (auto r = db.uitvoeren("UPDATE bulkmails SET Status = 'gepauzeerd', Melding = '' WHERE ID = ?1 AND Status = 'bezig'",
                              *id);
        !r)
        return fout(r.error());
    // Read after the update, so the reply shows the new status. The notice goes out even if the
    // update matched no row.
    auto u = bulkmail_stand(db, *id);
    if (u) op.melden("bulkmail", *id);
    return u;
}

// Builds the preview from the fields in the arguments, not from the stored mail, so unsaved edits
// show up. Unlike arm_testmail it does not run bulkmail_inhoud_controleren, so an unfinished mail
// can be previewed as well.
Uitkomst<Json> arm_voorbeeld(Opdracht& op) {
    Db& db = op.db();
    const BulkmailInhoud inhoud = bulkmail_inhoud_uit_args(op.args);
    // A preview without a chosen recipient is allowed: null becomes an empty object before it is
    // read.
    const Json& o = op.waarde("ontvanger");
    const BulkmailOntvanger ontvanger = bulkmail_ontvanger_uit_args(o.is_null() ? Json::object() : o);
    const IngevuldeMail m = bulkmail_invullen(db, inhoud, ontvanger);
    auto inst = mail_instellingen_lezen(db);
    if (!inst) return fout(inst.error());
    const Afzender afz = afzender_van_bedrijf(db, *inst, inhoud.company_id);
    Json bijlagen = Json::array();
    // The id serves only to list the stored attachments. Without a usable id the list stays an
    // empty array and the preview still succeeds.
    if (auto id = bulkmail_getal(op.waarde("id"))) {
        auto b = bulkmail_bijlagen_lijst(db, *id);
        if (!b) return fout(b.error());
        bijlagen = std::move(*b);
    }
    return Json{{"onderwerp", m.onderwerp},
                {"html", mail_html_document(m.html)},
                {"aan", mail_adres_kop(ontvanger.persoon, ontvanger.email)},
                {"van", mail_adres_kop(afz.naam, afz.email)},
                {"onbekend", m.onbekend},
                {"leeg", m.leeg},
                {"bijlagen", std::move(bijlagen)}};
}

// Works in three steps: read the login password ahead, build the complete mail under the lock,
// deliver it after the lock is released. The built mail must hold all that delivery needs, because
// the database is not used after the second step.
Uitkomst<Json> arm_testmail(Opdracht& op) {
    auto vooraf = smtp_aanmeldwachtwoord_voorlezen(op.staat, op.diensten.sleutelbos);
    if (!vooraf) return fout(vooraf.error());
    auto mail = op.vergrendeld([&](Db& db) -> Uitkomst<UitgaandeMail> {
        const BulkmailInhoud inhoud = bulkmail_inhoud_uit_args(op.args);
        if (auto c = bulkmail_inhoud_controleren(inhoud); !c) return fout(c.error());
        const Json& o = op.waarde("ontvanger");
        const BulkmailOntvanger ontvanger = bulkmail_ontvanger_uit_args(o.is_null() ? Json::object() : o);
        auto inst = mail_instellingen_lezen(db);
        if (!inst) return fout(inst.error());
        // Only methods 1 and 5 can send bulk mail; with 2, for instance, the test stops here,
        // before attachments are loaded.
        if (inst->methode != 1 && inst->methode != 5) return fout(bulkmail_methode_melding());
        // The address is the given "aan" or else the sender's address for the mail's company. The
        // address inside "ontvanger" is not used as a fallback; if both are empty the test is
        // refused.
        std::string aan = tekst_van(op, "aan");
        if (aan.empty()) aan = afzender_van_bedrijf(db, *inst, inhoud.company_id).email;
        if (aan.empty())
            return fout(std::string(tekst({"Vul een e-mailadres in voor de testmail.",
                                           "Enter an email address for the test email.",
                                           "Geben Sie eine E-Mail-Adresse für die Testmail ein."})));
        std::vector<MailBijlage> bijlagen;
        // Here the attachments are loaded with their bytes, where the preview only lists them.
        // Names and bytes are moved out of the local result, which saves a second copy of large
        // files.
        if (auto id = bulkmail_getal(op.waarde("id"))) {
            auto b = bulkmail_bijlagen_laden(db, *id);
            if (!b) return fout(b.error());
            for (auto& [naam, bytes] : *b) bijlagen.push_back({std::move(naam), std::move(bytes)});
        }
        auto m = bulkmail_mail_opbouwen(db, *vooraf, inhoud, ontvanger, std::move(bijlagen), aan);
        if (!m) return fout(m.error());
        // Added after the mail is built, so the mark is no part of the content that gets filled
        // in: "Nieuws" arrives as "[Test] Nieuws".
        m->onderwerp = "[Test] " + m->onderwerp;
        return m;
    });
    if (!mail) return fout(mail.error());
    // Delivered without the state lock: it may take as long as the network's time-outs.
    if (auto r = mail_afleveren(*mail); !r) return fout(r.error());
    // The address comes from the built mail, so the caller also sees where the test went when
    // "aan" was left empty. For "via", method 1 gives the configured host; method 5, the only
    // other one that gets this far, gives a fixed name.
    return Json{{"aan", adressen_samenvoegen(mail->aan)},
                {"via", mail->instellingen.methode == 1 ? mail->instellingen.host : std::string("VELDORIX")}};
}

Uitkomst<Json> arm_afmelden(Opdracht& op) {
    std::vector<std::string> adressen;
    // Anything but an array leaves the list empty, and emailafmelden then decides what to do with
    // an empty list.
    if (const Json& e = op.waarde("emails"); e.is_array()) adressen = tekstenlijst_lezen(e);
    auto u = emailafmelden(op.db(), op.aanroeper.naam, adressen, tekst_van(op, "reden"));
    // Unsubscribing concerns addresses and not one mail, hence id 0, as in arm_afmelding_weg.
    if (u) op.melden("bulkmail", 0);
    return u;
}

// Replies with the list read again after the removal, in the same form as the "emailafmeldingen"
// command.
Uitkomst<Json> arm_afmelding_weg(Opdracht& op) {
    Db& db = op.db();
    if (auto w = emailafmelding_wissen(db, tekst_van(op, "email")); !w) return fout(w.error());
    op.melden("bulkmail", 0);
    return emailafmeldingen_lijst(db);
}

}  // namespace

// The slot must fit the way an arm reaches the database: arms under S::handler call op.db(), those
// under S::fase use op.vergrendeld or pass op.staat on. Moving an arm to the other slot means
// rewriting that access as well.
void registreer_bulkmail(ArmRegister& r) {
    using S = Slotvorm;
    const auto id = arg::waarde_optie("id");
    // These lists are shared by the registrations below. Their views point at string literals,
    // which stay valid after this function returns.
    const std::vector<std::string_view> mails{"bulkmails", "bulkmailontvangers", "bulkmailbijlagen"};
    const std::vector<std::string_view> afmeldingen{"emailafmeldingen"};
    const std::vector<std::string_view> melding{"bulkmail"};
    r.opdracht({.naam = "bulkmail_lijst", .slot = S::handler, .tabellen = mails, .arm = arm_lijst});
    r.opdracht({.naam = "bulkmail_get", .args = {id}, .slot = S::handler, .tabellen = mails, .arm = arm_get});
    r.opdracht({.naam = "bulkmail_stand", .args = {id}, .slot = S::handler, .tabellen = mails, .arm = arm_stand});
    r.opdracht({.naam = "bulkmail_basis", .slot = S::handler, .tabellen = mails, .arm = arm_basis});
    // Declares the unsubscribe table, not the mail tables.
    r.opdracht({.naam = "bulkmail_kandidaten", .slot = S::handler, .tabellen = afmeldingen, .arm = arm_kandidaten});
    r.opdracht({.naam = "emailafmeldingen", .slot = S::handler, .tabellen = afmeldingen, .arm = arm_afmeldingen});
    r.opdracht({.naam = "bulkmail_opslaan", .slot = S::handler, .tabellen = mails, .meldingen = melding,
                .arm = arm_opslaan});
    r.opdracht({.naam = "bulkmail_kopie", .args = {id}, .slot = S::handler, .tabellen = mails, .meldingen = melding,
                .arm = arm_kopie});
    r.opdracht({.naam = "bulkmail_als_sjabloon", .args = {arg::tekst_optie("naam"), id}, .slot = S::handler,
                .tabellen = mails, .meldingen = melding, .arm = arm_als_sjabloon});
    r.opdracht({.naam = "bulkmail_verwijderen", .args = {id}, .slot = S::handler, .tabellen = mails,
                .meldingen = melding, .arm = arm_verwijderen});
    r.opdracht({.naam = "bulkmail_sjabloon_toepassen", .args = {id, arg::waarde_optie("sjabloonId")},
                .slot = S::handler, .tabellen = mails, .meldingen = melding, .arm = arm_sjabloon_toepassen});
    r.opdracht({.naam = "bulkmail_bijlage", .args = {id, arg::tekst_optie("data"), arg::tekst_optie("naam")},
                .slot = S::fase, .tabellen = mails, .meldingen = melding, .arm = arm_bijlage});
    r.opdracht({.naam = "bulkmail_bijlage_weg", .args = {id, arg::tekst_optie("naam")}, .slot = S::handler,
                .tabellen = mails, .meldingen = melding, .arm = arm_bijlage_weg});
    // The key store is requested for the three commands whose arms use op.diensten.sleutelbos:
    // start, retry and test mail. The same three declare Foutsoort::buitendienst.
    r.opdracht({.naam = "bulkmail_start", .args = {id}, .slot = S::fase, .tabellen = mails, .meldingen = melding,
                .fouten = {Foutsoort::buitendienst}, .sleutelbos = true, .arm = arm_start});
    r.opdracht({.naam = "bulkmail_pauze", .args = {id}, .slot = S::handler, .tabellen = mails, .meldingen = melding,
                .arm = arm_pauze});
    r.opdracht({.naam = "bulkmail_opnieuw", .args = {id}, .slot = S::fase, .tabellen = mails, .meldingen = melding,
                .fouten = {Foutsoort::buitendienst}, .sleutelbos = true, .arm = arm_opnieuw});
    // Has no .meldingen, in line with its arm, which sends no notice. The mail's content fields
    // are not listed in .args either; the arm hands op.args whole to bulkmail_inhoud_uit_args, as
    // the preview does.
    r.opdracht({.naam = "bulkmail_testmail", .args = {arg::object_optie("ontvanger"), arg::tekst_optie("aan"), id},
                .slot = S::fase, .tabellen = mails, .fouten = {Foutsoort::buitendienst}, .sleutelbos = true,
                .arm = arm_testmail});
    r.opdracht({.naam = "bulkmail_voorbeeld", .args = {arg::object_optie("ontvanger"), id}, .slot = S::handler,
                .tabellen = mails, .arm = arm_voorbeeld});
    r.opdracht({.naam = "emailafmelden", .args = {arg::lijst_optie("emails"), arg::tekst_optie("reden")},
                .slot = S::handler, .tabellen = afmeldingen, .meldingen = melding, .arm = arm_afmelden});
    r.opdracht({.naam = "emailafmelding_weg", .args = {arg::tekst_optie("email")}, .slot = S::handler,
                .tabellen = afmeldingen, .meldingen = melding, .arm = arm_afmelding_weg});
}

}  // namespace vz
