/*
 * Serves the customer commands by joining three things: the arguments in the Opdracht, the edit
 * locks kept by sessies(), and the database work in the klant and bijlage functions. Opening a
 * customer with `bewerken` takes the edit lock under klant_sleutel; a successful save or a
 * klant_sluit gives it back. In between, saves and attachment changes from other sessions are
 * refused under that same key. A save can also carry the version stamp its form was loaded with,
 * which is compared with the stored customer before anything is written. registreer_klant binds
 * the command names to these functions.
 */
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
// {door} touches the word before it, so the text filled in there has to bring its own leading
// space.
constexpr Drietal GEWIJZIGD{
    "Klant {id} is intussen gewijzigd{door}. Sluit het venster en open de klant opnieuw; je wijzigingen zijn niet "
    "opgeslagen.",
    "Customer {id} has been changed in the meantime{door}. Close the window and open the customer again; your changes "
    "have not been saved.",
    "Kunde {id} wurde inzwischen geändert{door}. Schließen Sie das Fenster und öffnen Sie den Kunden erneut; Ihre "
    "Änderungen wurden nicht gespeichert."};

// Takes the edit lock before reading, so that saves from other sessions are already refused by the
// time the form gets its data. Reading first would leave a gap in which the data could go stale.
Uitkomst<Json> arm_klant_get(Opdracht& op) {
    const std::int64_t id = op.geheel("klantId");
    const std::string sleutel = klant_sleutel(id);
    const bool bewerken = op.waar("bewerken");
    // A refused lock ends the command before the database is touched, and the reason given by the
    // lock is the answer.
    if (bewerken)
        if (auto r = op.sessies().bewerkslot_nemen(sleutel, tekst_format(LABEL, {{"id", std::to_string(id)}}),
                                                   op.aanroeper);
            !r)
            return fout(r.error());
    // klant_antwoord answers on two levels: an error when reading failed, and an empty optional
    // when there is no such customer. Both become errors here, and `**k` then unwraps the two
    // levels.
    auto a = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto k = klant_antwoord(db, id);
        if (!k) return fout(k.error());
        if (!*k) return fout(klant_bestaat_niet(id));
        return std::move(**k);
    });
    // A failed read leaves no form that could later send klant_sluit, so the lock taken above is
    // given back here. Without `bewerken` nothing is released, because the session may hold this
    // lock from an earlier opening.
    if (!a && bewerken) op.sessies().bewerkslot_vrijgeven(sleutel, op.aanroeper.sessie);
    return a;
}

// Answers null whatever the release did, so closing a window that held no lock gives no error
// here.
Uitkomst<Json> arm_klant_sluit(Opdracht& op) {
    op.sessies().bewerkslot_vrijgeven(klant_sleutel(op.geheel("klantId")), op.aanroeper.sessie);
    return Json(nullptr);
}

// Saves in a fixed order: take the version out of the form, find the customer number, then check
// and write in one locked block, and only after success release the lock and send the
// notification.
Uitkomst<Json> arm_klant_save(Opdracht& op) {
    Json form = op.waarde("klant");
    std::optional<std::string> verwacht;
    // `_versie` belongs to the form and not to the customer, so it is erased before the form is
    // stored. The text is copied first because erasing invalidates the iterator. A value that is
    // not a string is erased too and counts as no version.
    if (auto it = form.find("_versie"); it != form.end()) {
        if (it->is_string()) verwacht = it->get<std::string>();
        form.erase(it);
    }
    // Without a KlantID the number stays 0, and at zero or below both checks for an existing
    // customer are skipped. A fractional number is cut toward zero: 12.9 addresses customer 12.
    std::int64_t nummer = 0;
    if (auto it = form.find("KlantID"); it != form.end()) {
        if (it->is_number_integer())
            nummer = it->get<std::int64_t>();
        else if (it->is_number())
            nummer = afgekapt_geheel(it->get<double>());
    }
    const std::string sleutel = klant_sleutel(nummer);
    // The checks share one locked block with the write; in separate blocks another save could slip
    // in between the comparison and the storing.
    auto u = op.vergrendeld([&](Db& db) -> Uitkomst<KlantOpgeslagen> {
        if (nummer > 0) {
            if (auto a = op.sessies().bewerkt_door_ander(sleutel, op.aanroeper.sessie))
                return fout(tekst_format(BEWERKT, {{"id", std::to_string(nummer)}, {"a", *a}}));
            // The stamp is recomputed by klant_antwoord, the same function that gave the form its
            // `versie`, so the two are comparable. A form without a version is saved without this
            // comparison.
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
    // A failed save returns before the release below, so the session keeps its lock and the user
    // can correct the form and try again.
    if (!u) return fout(u.error());
    op.sessies().bewerkslot_vrijgeven(sleutel, op.aanroeper.sessie);
    // Uses the number from the result and not `nummer`, which is still 0 for a customer that has
    // just been created.
    op.melden("klant", u->klant_id, u->nieuw);
    return Json{{"klantId", u->klant_id}, {"isNew", u->nieuw}, {"blobs", u->blobs}};
}

Uitkomst<Json> arm_klant_preview(Opdracht& op) { return klant_preview(op.db(), op.waarde("klant")); }

// With `eerste`, only the list's first screenful (arg_eerste_scherm).
Uitkomst<Json> arm_klanten(Opdracht& op) {
    // No value means that the whole list was asked for.
    const auto e = arg_eerste_scherm(op.args);
    // The whole list holds the database for seconds on a large file: a question already waiting
    // for it (the first screenful and the footer, asked just before it at the start) goes first.
    if (!e) return op.na_anderen_vergrendeld([](Db& db) { return klanten_tabel(db); });
    return op.vergrendeld([&](Db& db) { return klanten_eerste(db, e->eerste, e->veld, e->richting, e->totalen); });
}

Uitkomst<Json> arm_klant_lookups(Opdracht& op) { return klant_lookups(op.db()); }

Uitkomst<Json> arm_bijlagen(Opdracht& op) { return bijlagen(op.db(), op.geheel("klantId")); }

Uitkomst<Json> arm_bijlage_get(Opdracht& op) { return bijlage_get(op.db(), op.geheel("klantId"), op.tekst("naam")); }

// Adding and removing an attachment: refused while another session edits the customer, a
// refusal that comes before the name (and the data) are looked at.
template <class F>
Uitkomst<Json> bijlage_wijzigen(Opdracht& op, F&& wijzigen) {
    const std::int64_t id = op.geheel("klantId");
    // Looks under the same key that arm_klant_get locks, so an open edit window also guards the
    // attachments.
    if (auto a = op.sessies().bewerkt_door_ander(klant_sleutel(id), op.aanroeper.sessie))
        return fout(tekst_format(BIJLAGEN_BEWERKT, {{"id", std::to_string(id)}, {"a", *a}}));
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        // Both commands register the name as optional, so a missing one gets this far and is
        // reported only after a possible edit conflict.
        auto naam = op.tekst_optie("naam");
        if (!naam) return fout(ontbreekt("naam"));
        return wijzigen(db, id, *naam);
    });
}

Uitkomst<Json> arm_bijlage_toevoegen(Opdracht& op) {
    return bijlage_wijzigen(op, [&](Db& db, std::int64_t id, const std::string& naam) -> Uitkomst<Json> {
        // Read after the name, so a request lacking both reports the name.
        auto data = op.tekst_optie("data");
        if (!data) return fout(ontbreekt("data"));
        return bijlage_toevoegen(db, id, naam, *data);
    });
}

Uitkomst<Json> arm_bijlage_wissen(Opdracht& op) {
    return bijlage_wijzigen(op, [](Db& db, std::int64_t id, const std::string& naam) -> Uitkomst<Json> {
        return bijlage_wissen(db, id, naam);
    });
}

}  // namespace

// The slot form has to match how the function reaches the database: those registered with
// `handler` use op.db() directly, those with `fase` lock for themselves through vergrendeld or
// na_anderen_vergrendeld, and klant_sluit, with `geen`, uses no database.
void registreer_klant(ArmRegister& r) {
    r.opdracht({.naam = "klant_get",
                .args = {arg::geheel("klantId"), arg::vlag("bewerken")},
                .slot = Slotvorm::fase,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_klant_get});
    // The name under `meldingen` is the one arm_klant_save passes to op.melden; change them
    // together.
    r.opdracht({.naam = "klant_save",
                .args = {arg::object("klant")},
                .slot = Slotvorm::fase,
                .meldingen = {"klant"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_klant_save});
    r.opdracht({.naam = "klant_sluit", .args = {arg::geheel("klantId")}, .slot = Slotvorm::geen, .arm = arm_klant_sluit});
    r.opdracht({.naam = "klant_preview",
                .args = {arg::waarde_optie("klant")},
                .slot = Slotvorm::handler,
                .arm = arm_klant_preview});
    r.opdracht({.naam = "klanten",
                .args = {arg::geheel_optie("eerste"), arg::vlag("totalen"), arg::object_optie("sorteer")},
                .slot = Slotvorm::fase,
                .arm = arm_klanten});
    r.opdracht({.naam = "klant_lookups", .slot = Slotvorm::handler, .arm = arm_klant_lookups});
    r.opdracht({.naam = "bijlagen",
                .args = {arg::geheel("klantId")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_bijlagen});
    r.opdracht({.naam = "bijlage_get",
                .args = {arg::geheel("klantId"), arg::tekst("naam")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_bijlage_get});
    // The name and the data are read after the edit lock is looked at.
    r.opdracht({.naam = "bijlage_toevoegen",
                .args = {arg::geheel("klantId"), arg::tekst_optie("naam"), arg::tekst_optie("data")},
                .slot = Slotvorm::fase,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_bijlage_toevoegen});
    r.opdracht({.naam = "bijlage_wissen",
                .args = {arg::geheel("klantId"), arg::tekst_optie("naam")},
                .slot = Slotvorm::fase,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_bijlage_wissen});
}

}  // namespace vz
