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
#include "kern/opdrachtnamen.h"
#include "mail/afleveren.h"
#include "mail/instellingen.h"
#include "mail/mime.h"
#include "mail/voorbereiden.h"

namespace vz {

namespace {

using BulkArm = Uitkomst<Json> (*)(Opdracht&);

std::int64_t antwoord_id(const Json& antwoord) {
    if (auto it = antwoord.find("id"); it != antwoord.end() && it->is_number_integer()) return it->get<std::int64_t>();
    return 0;
}

// The reply of a handler that wrote, with the notice of the reply's id.
Uitkomst<Json> met_melding(Opdracht& op, Uitkomst<Json> u) {
    if (u) op.melden("bulkmail", antwoord_id(*u));
    return u;
}

Uitkomst<Json> arm_lijst(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return bulkmail_lijst(db); });
}

Uitkomst<Json> arm_get(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = bulkmail_arg_id(op.args);
        if (!id) return fout(id.error());
        return bulkmail_get(db, *id);
    });
}

Uitkomst<Json> arm_stand(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        if (auto h = bulkmail_herstel(db); !h) return fout(h.error());
        auto id = bulkmail_arg_id(op.args);
        if (!id) return fout(id.error());
        return bulkmail_stand_geschreven(db, *id);
    });
}

Uitkomst<Json> arm_opslaan(Opdracht& op) {
    return met_melding(op, op.vergrendeld([&](Db& db) { return bulkmail_opslaan(db, op.aanroeper.naam, op.args); }));
}

Uitkomst<Json> arm_kopie(Opdracht& op) {
    return met_melding(op, op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = bulkmail_arg_id(op.args);
        if (!id) return fout(id.error());
        return bulkmail_kopieren(db, op.aanroeper.naam, *id, false, "");
    }));
}

Uitkomst<Json> arm_als_sjabloon(Opdracht& op) {
    const std::string naam = bulkmail_arg_tekst(op.args, "naam");
    if (naam.empty()) return fout(sjabloon_zonder_naam());
    return met_melding(op, op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = bulkmail_arg_id(op.args);
        if (!id) return fout(id.error());
        return bulkmail_kopieren(db, op.aanroeper.naam, *id, true, naam);
    }));
}

Uitkomst<Json> arm_verwijderen(Opdracht& op) {
    auto id = bulkmail_arg_id(op.args);
    if (!id) return fout(id.error());
    auto u = op.vergrendeld([&](Db& db) { return bulkmail_verwijderen(db, *id); });
    if (!u) return fout(u.error());
    op.melden("bulkmail", *id);
    return Json{{"id", *id}};
}

Uitkomst<Json> arm_sjabloon_toepassen(Opdracht& op) {
    auto id = bulkmail_arg_id(op.args);
    if (!id) return fout(id.error());
    auto u = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto sjabloon = bulkmail_arg_getal(op.args, "sjabloonId");
        if (!sjabloon) return fout("sjabloonId ontbreekt");
        return bulkmail_sjabloon_toepassen(db, op.aanroeper.naam, *id, *sjabloon);
    });
    if (u) op.melden("bulkmail", *id);
    return u;
}

Uitkomst<Json> arm_bijlage(Opdracht& op) {
    auto id = bulkmail_arg_id(op.args);
    if (!id) return fout(id.error());
    // Decoded before the lock: a damaged file is refused without waiting for the database.
    auto inhoud = bijlage_base64_lezen(bulkmail_arg_tekst(op.args, "data"));
    if (!inhoud) return fout(inhoud.error());
    auto u = op.vergrendeld([&](Db& db) {
        return bulkmail_bijlage_toevoegen(db, op.aanroeper.naam, *id, bulkmail_arg_tekst(op.args, "naam"), *inhoud);
    });
    if (u) op.melden("bulkmail", *id);
    return u;
}

Uitkomst<Json> arm_bijlage_weg(Opdracht& op) {
    auto id = bulkmail_arg_id(op.args);
    if (!id) return fout(id.error());
    auto u = op.vergrendeld([&](Db& db) {
        return bulkmail_bijlage_verwijderen(db, op.aanroeper.naam, *id, bulkmail_arg_tekst(op.args, "naam"));
    });
    if (u) op.melden("bulkmail", *id);
    return u;
}

Uitkomst<Json> arm_basis(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return bulkmail_basis(db); });
}

Uitkomst<Json> arm_kandidaten(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return bulkmail_kandidaten(db); });
}

Uitkomst<Json> arm_afmeldingen(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return emailafmeldingen_lijst(db); });
}

Uitkomst<Json> arm_start(Opdracht& op) {
    auto id = bulkmail_arg_id(op.args);
    if (!id) return fout(id.error());
    return bulkmail_start(op.staat, op.diensten.sleutelbos, op.aanroeper, *id);
}

Uitkomst<Json> arm_opnieuw(Opdracht& op) {
    auto id = bulkmail_arg_id(op.args);
    if (!id) return fout(id.error());
    return bulkmail_opnieuw(op.staat, op.diensten.sleutelbos, op.aanroeper, *id);
}

Uitkomst<Json> arm_pauze(Opdracht& op) {
    auto id = bulkmail_arg_id(op.args);
    if (!id) return fout(id.error());
    auto u = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        // A mail left "bezig" by an ended program is recovered first, so its recipient in
        // delivery does not stay "bezig" for ever.
        if (auto h = bulkmail_herstel(db); !h) return fout(h.error());
        if (auto r = db.uitvoeren("UPDATE bulkmails SET Status = 'gepauzeerd', Melding = '' WHERE ID = ?1 AND Status = 'bezig'",
                                  *id);
            !r)
            return fout(r.error());
        return bulkmail_stand(db, *id);
    });
    if (u) op.melden("bulkmail", *id);
    return u;
}

Uitkomst<Json> arm_voorbeeld(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        const BulkmailInhoud inhoud = bulkmail_inhoud_uit_args(op.args);
        const Json leeg = Json::object();
        const BulkmailOntvanger ontvanger =
            bulkmail_ontvanger_uit_args(op.args.is_object() ? op.args.value("ontvanger", leeg) : leeg);
        const IngevuldeMail m = bulkmail_invullen(db, inhoud, ontvanger);
        auto inst = mail_instellingen_lezen(db);
        if (!inst) return fout(inst.error());
        const Afzender afz = afzender_van_bedrijf(db, *inst, inhoud.company_id);
        Json bijlagen = Json::array();
        if (auto id = bulkmail_arg_getal(op.args, "id")) {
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
    });
}

Uitkomst<Json> arm_testmail(Opdracht& op) {
    auto mail = op.vergrendeld([&](Db& db) -> Uitkomst<UitgaandeMail> {
        const BulkmailInhoud inhoud = bulkmail_inhoud_uit_args(op.args);
        if (auto c = bulkmail_inhoud_controleren(inhoud); !c) return fout(c.error());
        const Json leeg = Json::object();
        const BulkmailOntvanger ontvanger =
            bulkmail_ontvanger_uit_args(op.args.is_object() ? op.args.value("ontvanger", leeg) : leeg);
        auto inst = mail_instellingen_lezen(db);
        if (!inst) return fout(inst.error());
        if (inst->methode != 1 && inst->methode != 5) return fout(bulkmail_methode_melding());
        std::string aan = bulkmail_arg_tekst(op.args, "aan");
        if (aan.empty()) aan = afzender_van_bedrijf(db, *inst, inhoud.company_id).email;
        if (aan.empty())
            return fout(std::string(tekst({"Vul een e-mailadres in voor de testmail.",
                                           "Enter an email address for the test email.",
                                           "Geben Sie eine E-Mail-Adresse für die Testmail ein."})));
        std::vector<MailBijlage> bijlagen;
        if (auto id = bulkmail_arg_getal(op.args, "id")) {
            auto b = bulkmail_bijlagen_laden(db, *id);
            if (!b) return fout(b.error());
            for (auto& [naam, bytes] : *b) bijlagen.push_back({std::move(naam), std::move(bytes)});
        }
        auto m = bulkmail_mail_opbouwen(db, op.diensten.sleutelbos, inhoud, ontvanger, std::move(bijlagen), aan);
        if (!m) return fout(m.error());
        m->onderwerp = "[Test] " + m->onderwerp;
        return m;
    });
    if (!mail) return fout(mail.error());
    // Delivered without the state lock: it may take as long as the network's time-outs.
    if (auto r = mail_afleveren(*mail); !r) return fout(r.error());
    return Json{{"aan", adressen_samenvoegen(mail->aan)},
                {"via", mail->instellingen.methode == 1 ? mail->instellingen.host : std::string("VELDORIX")}};
}

Uitkomst<Json> arm_afmelden(Opdracht& op) {
    std::vector<std::string> adressen;
    if (op.args.is_object())
        if (auto e = op.args.find("emails"); e != op.args.end() && e->is_array()) adressen = tekstenlijst_lezen(*e);
    auto u = op.vergrendeld([&](Db& db) {
        return emailafmelden(db, op.aanroeper.naam, adressen, bulkmail_arg_tekst(op.args, "reden"));
    });
    if (u) op.melden("bulkmail", 0);
    return u;
}

Uitkomst<Json> arm_afmelding_weg(Opdracht& op) {
    auto u = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        if (auto w = emailafmelding_wissen(db, bulkmail_arg_tekst(op.args, "email")); !w) return fout(w.error());
        return emailafmeldingen_lijst(db);
    });
    if (u) op.melden("bulkmail", 0);
    return u;
}

// The twenty names.
constexpr std::array<std::pair<std::string_view, BulkArm>, 20> ARMEN{{
    {"bulkmail_lijst", arm_lijst},
    {"bulkmail_get", arm_get},
    {"bulkmail_stand", arm_stand},
    {"bulkmail_basis", arm_basis},
    {"bulkmail_kandidaten", arm_kandidaten},
    {"emailafmeldingen", arm_afmeldingen},
    {"bulkmail_opslaan", arm_opslaan},
    {"bulkmail_kopie", arm_kopie},
    {"bulkmail_als_sjabloon", arm_als_sjabloon},
    {"bulkmail_verwijderen", arm_verwijderen},
    {"bulkmail_sjabloon_toepassen", arm_sjabloon_toepassen},
    {"bulkmail_bijlage", arm_bijlage},
    {"bulkmail_bijlage_weg", arm_bijlage_weg},
    {"bulkmail_start", arm_start},
    {"bulkmail_pauze", arm_pauze},
    {"bulkmail_opnieuw", arm_opnieuw},
    {"bulkmail_testmail", arm_testmail},
    {"bulkmail_voorbeeld", arm_voorbeeld},
    {"emailafmelden", arm_afmelden},
    {"emailafmelding_weg", arm_afmelding_weg},
}};

}  // namespace

Uitkomst<Json> bulkmail_opdracht(Opdracht& op) {
    for (const auto& [naam, arm] : ARMEN)
        if (naam == op.naam) return arm(op);
    return fout(onbekend_commando(op.naam));
}

void registreer_bulkmail(ArmRegister& r) {
    for (const auto v : BULKMAIL_VOORVOEGSELS) r.voorvoegsel(v, bulkmail_opdracht);
}

}  // namespace vz
