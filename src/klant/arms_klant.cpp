#include "klant/arms_klant.h"

#include "kern/argumenten.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "klant/bijlage.h"
#include "klant/klant.h"

namespace vz {

namespace {

constexpr Drietal LABEL{"Klant {id}", "Customer {id}", "Kunde {id}"};
constexpr Drietal BEWERKT{"Klant {id} wordt nu bewerkt door {a}; opslaan kan pas als die klaar is.",
                          "Customer {id} is being edited by {a}; saving is possible once they are done.",
                          "Kunde {id} wird gerade von {a} bearbeitet; Speichern ist erst danach möglich."};
constexpr Drietal BIJLAGEN_BEWERKT{"Klant {id} wordt nu bewerkt door {a}; bijlagen wijzigen kan pas als die klaar is.",
                                   "Customer {id} is being edited by {a}; attachments can be changed once they are done.",
                                   "Kunde {id} wird gerade von {a} bearbeitet; Anhänge können erst danach geändert werden."};
constexpr Drietal GEWIJZIGD{
    "Klant {id} is intussen gewijzigd{door}. Sluit het venster en open de klant opnieuw; je wijzigingen zijn niet "
    "opgeslagen.",
    "Customer {id} has been changed in the meantime{door}. Close the window and open the customer again; your changes "
    "have not been saved.",
    "Kunde {id} wurde inzwischen geändert{door}. Schließen Sie das Fenster und öffnen Sie den Kunden erneut; Ihre "
    "Änderungen wurden nicht gespeichert."};

Uitkomst<Json> arm_klant_get(Opdracht& op) {
    auto id = arg_geheel_getal(op.args, "klantId");
    if (!id) return fout(id.error());
    const std::string sleutel = klant_sleutel(*id);
    const bool bewerken = op.args.is_object() && op.args.value("bewerken", Json()) == Json(true);
    if (bewerken)
        if (auto r = op.sessies().bewerkslot_nemen(sleutel, tekst_format(LABEL, {{"id", std::to_string(*id)}}),
                                                   op.aanroeper);
            !r)
            return fout(r.error());
    auto a = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto k = klant_antwoord(db, *id);
        if (!k) return fout(k.error());
        if (!*k) return fout(klant_bestaat_niet(*id));
        return std::move(**k);
    });
    if (!a && bewerken) op.sessies().bewerkslot_vrijgeven(sleutel, op.aanroeper.sessie);
    return a;
}

Uitkomst<Json> arm_klant_sluit(Opdracht& op) {
    auto id = arg_geheel_getal(op.args, "klantId");
    if (!id) return fout(id.error());
    op.sessies().bewerkslot_vrijgeven(klant_sleutel(*id), op.aanroeper.sessie);
    return Json(nullptr);
}

Uitkomst<Json> arm_klant_save(Opdracht& op) {
    if (!op.args.is_object() || !op.args.contains("klant") || !op.args["klant"].is_object())
        return fout(ontbreekt("klant"));
    Json form = op.args["klant"];
    std::optional<std::string> verwacht;
    if (auto it = form.find("_versie"); it != form.end()) {
        if (it->is_string()) verwacht = it->get<std::string>();
        form.erase(it);
    }
    std::int64_t nummer = 0;
    if (auto it = form.find("KlantID"); it != form.end()) {
        if (it->is_number_integer())
            nummer = it->get<std::int64_t>();
        else if (it->is_number())
            nummer = afgekapt_geheel(it->get<double>());
    }
    const std::string sleutel = klant_sleutel(nummer);
    auto u = op.vergrendeld([&](Db& db) -> Uitkomst<KlantOpgeslagen> {
        if (nummer > 0) {
            if (auto a = op.sessies().bewerkt_door_ander(sleutel, op.aanroeper.sessie))
                return fout(tekst_format(BEWERKT, {{"id", std::to_string(nummer)}, {"a", *a}}));
            if (verwacht) {
                auto nu = klant_antwoord(db, nummer);
                if (nu && *nu && (**nu)["versie"] != *verwacht) {
                    auto wie = op.sessies().laatste_wijziger("klant", nummer);
                    return fout(tekst_format(
                        GEWIJZIGD, {{"id", std::to_string(nummer)},
                                    {"door", door_achtervoegsel(wie ? std::optional<std::string_view>(*wie) : std::nullopt)}}));
                }
            }
        }
        return klant_opslaan_transactie(db, form);
    });
    if (!u) return fout(u.error());
    op.sessies().bewerkslot_vrijgeven(sleutel, op.aanroeper.sessie);
    op.melden("klant", u->klant_id, u->nieuw);
    return Json{{"klantId", u->klant_id}, {"isNew", u->nieuw}, {"blobs", u->blobs}};
}

Uitkomst<Json> arm_klant_preview(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        return klant_preview(db, op.args.is_object() ? op.args.value("klant", Json()) : Json());
    });
}

// With `eerste`, only the list's first screenful (arg_eerste_scherm).
Uitkomst<Json> arm_klanten(Opdracht& op) {
    const auto e = arg_eerste_scherm(op.args);
    if (!e) return op.vergrendeld([](Db& db) { return klanten_tabel(db); });
    return op.vergrendeld([&](Db& db) { return klanten_eerste(db, e->eerste, e->veld, e->richting, e->totalen); });
}

Uitkomst<Json> arm_klant_lookups(Opdracht& op) {
    return op.vergrendeld([](Db& db) -> Uitkomst<Json> { return klant_lookups(db); });
}

Uitkomst<Json> arm_bijlagen(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_geheel_getal(op.args, "klantId");
        if (!id) return fout(id.error());
        return bijlagen(db, *id);
    });
}

Uitkomst<Json> arm_bijlage_get(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_geheel_getal(op.args, "klantId");
        if (!id) return fout(id.error());
        auto naam = arg_tekst(op.args, "naam");
        if (!naam) return fout(naam.error());
        return bijlage_get(db, *id, *naam);
    });
}

// bijlage_toevoegen and bijlage_wissen: refused while another session edits the customer.
Uitkomst<Json> arm_bijlage_wijzigen(Opdracht& op) {
    auto id = arg_geheel_getal(op.args, "klantId");
    if (!id) return fout(id.error());
    if (auto a = op.sessies().bewerkt_door_ander(klant_sleutel(*id), op.aanroeper.sessie))
        return fout(tekst_format(BIJLAGEN_BEWERKT, {{"id", std::to_string(*id)}, {"a", *a}}));
    const bool toevoegen = op.naam == "bijlage_toevoegen";
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto naam = arg_tekst(op.args, "naam");
        if (!naam) return fout(naam.error());
        if (!toevoegen) return bijlage_wissen(db, *id, *naam);
        auto data = arg_tekst(op.args, "data");
        if (!data) return fout(data.error());
        return bijlage_toevoegen(db, *id, *naam, *data);
    });
}

}  // namespace

void registreer_klant(ArmRegister& r) {
    r.exact("klant_get", arm_klant_get);
    r.exact("klant_save", arm_klant_save);
    r.exact("klant_sluit", arm_klant_sluit);
    r.exact("klant_preview", arm_klant_preview);
    r.exact("klanten", arm_klanten);
    r.exact("klant_lookups", arm_klant_lookups);
    r.exact("bijlagen", arm_bijlagen);
    r.exact("bijlage_get", arm_bijlage_get);
    r.exact("bijlage_toevoegen", arm_bijlage_wijzigen);
    r.exact("bijlage_wissen", arm_bijlage_wijzigen);
}

}  // namespace vz
