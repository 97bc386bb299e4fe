#include "bulkmail/arms_bulkmail.h"

#include <array>
#include <string_view>
#include <utility>

#include "bulkmail/bijlagen.h"
#include "bulkmail/bulkmail.h"
#include "bulkmail/opslaan.h"
#include "bulkmail/overzicht.h"
#include "kern/opdrachtnamen.h"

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
        return bulkmail_stand(db, *id);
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

// The twenty names; an arm that is not there yet answers as an unknown name.
constexpr std::array<std::pair<std::string_view, BulkArm>, 20> ARMEN{{
    {"bulkmail_lijst", arm_lijst},
    {"bulkmail_get", arm_get},
    {"bulkmail_stand", arm_stand},
    {"bulkmail_basis", nullptr},
    {"bulkmail_kandidaten", nullptr},
    {"emailafmeldingen", nullptr},
    {"bulkmail_opslaan", arm_opslaan},
    {"bulkmail_kopie", arm_kopie},
    {"bulkmail_als_sjabloon", arm_als_sjabloon},
    {"bulkmail_verwijderen", arm_verwijderen},
    {"bulkmail_sjabloon_toepassen", arm_sjabloon_toepassen},
    {"bulkmail_bijlage", arm_bijlage},
    {"bulkmail_bijlage_weg", arm_bijlage_weg},
    {"bulkmail_start", nullptr},
    {"bulkmail_pauze", nullptr},
    {"bulkmail_opnieuw", nullptr},
    {"bulkmail_testmail", nullptr},
    {"bulkmail_voorbeeld", nullptr},
    {"emailafmelden", nullptr},
    {"emailafmelding_weg", nullptr},
}};

}  // namespace

Uitkomst<Json> bulkmail_opdracht(Opdracht& op) {
    for (const auto& [naam, arm] : ARMEN)
        if (naam == op.naam) return arm ? arm(op) : fout(onbekend_commando(op.naam));
    return fout(onbekend_commando(op.naam));
}

void registreer_bulkmail(ArmRegister& r) {
    for (const auto v : BULKMAIL_VOORVOEGSELS) r.voorvoegsel(v, bulkmail_opdracht);
}

}  // namespace vz
