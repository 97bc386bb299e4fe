#include "uren/arms_uren.h"

#include "kern/argumenten.h"
#include "verkoop/factuur_wissen.h"
#include "uren/factureren.h"
#include "uren/invoer.h"
#include "uren/lijsten.h"
#include "uren/tarieven.h"
#include "uren/timer.h"
#include "uren/uren.h"

namespace vz {

namespace {

// The "uren" notice of a save: the reply's `id` when it is a whole number, else 0, and its
// `nieuw` only when that is true.
void uren_melden(Opdracht& op, const Json& antwoord) {
    const bool nieuw = antwoord.is_object() && antwoord.contains("nieuw") && antwoord["nieuw"] == true;
    op.melden("uren", arg_geheel_getal_optie(antwoord, "id").value_or(0), nieuw);
}

// The handlers below read the request themselves, under the lock held for them.
template <Uitkomst<Json> (*H)(Db&, const Json&)>
Uitkomst<Json> lezen(Opdracht& op) {
    return H(op.db(), op.args);
}

template <Uitkomst<Json> (*H)(Db&, const Json&)>
Uitkomst<Json> opslaan(Opdracht& op) {
    auto u = lezen<H>(op);
    if (u) uren_melden(op, *u);
    return u;
}

// Handlers that write the caller's name and the moment of the services' clock.
template <Uitkomst<Json> (*H)(Db&, const Json&, std::string_view, std::int64_t)>
Uitkomst<Json> door_aanroeper(Opdracht& op) {
    return H(op.db(), op.args, op.aanroeper.naam, op.diensten.klok.nu_seconden());
}

template <Uitkomst<Json> (*H)(Db&, const Json&, std::string_view, std::int64_t)>
Uitkomst<Json> opslaan_door_aanroeper(Opdracht& op) {
    auto u = door_aanroeper<H>(op);
    if (u) uren_melden(op, *u);
    return u;
}

// Starting and stopping a timer change the lists whatever the reply holds.
template <Uitkomst<Json> (*H)(Db&, const Json&, std::string_view, std::int64_t)>
Uitkomst<Json> timer_wissel(Opdracht& op) {
    auto u = door_aanroeper<H>(op);
    if (u) op.melden("uren", 0, false);
    return u;
}

// An id argument counts only as a whole number above zero.
std::optional<std::int64_t> positief(std::optional<std::int64_t> id) {
    return id && *id > 0 ? id : std::nullopt;
}

Uitkomst<Json> arm_uren_tarief(Opdracht& op) {
    return uren_tarief(op.db(), positief(op.geheel_optie("klantId")), positief(op.geheel_optie("projectId")),
                       positief(op.geheel_optie("medewerkerId")));
}

Uitkomst<Json> arm_uren_timer(Opdracht& op) {
    return uren_timer(op.db(), op.aanroeper.naam, op.diensten.klok.nu_seconden());
}

Uitkomst<Json> arm_medewerker_verwijderen(Opdracht& op) {
    auto u = medewerker_verwijderen(op.db(), op.geheel("id"));
    if (u) uren_melden(op, *u);
    return u;
}

Uitkomst<Json> arm_uren_open(Opdracht& op) { return uren_open(op.db(), op.geheel("klantId")); }

// Invoices left in creation by sessions that are gone are cleared first (that takes the lock
// by itself); the new invoice, its customer and the hours lists change.
Uitkomst<Json> arm_uren_factureren(Opdracht& op) {
    verlaten_documenten_opruimen(op.staat);
    const std::int64_t nu = op.diensten.klok.nu_seconden();
    auto u = op.vergrendeld(
        [&](Db& db) { return uren_factureren(db, op.args, op.aanroeper.naam, op.aanroeper.sessie, nu); });
    if (u) {
        op.melden("factuur", arg_geheel_getal_optie(*u, "cardsHandle").value_or(-1), true);
        op.melden("klant", arg_geheel_getal_optie(*u, "klantId").value_or(0), false);
        op.melden("uren", 0, false);
    }
    return u;
}

Verklaring onder_slot(std::string_view naam, Arm arm, bool meldt = true, std::vector<Argument> args = {}) {
    return {.naam = naam,
            .args = std::move(args),
            .slot = Slotvorm::handler,
            .meldingen = meldt ? std::vector<std::string_view>{"uren"} : std::vector<std::string_view>{},
            .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
            .arm = std::move(arm)};
}

}  // namespace

void registreer_uren(ArmRegister& r) {
    r.opdracht(onder_slot("uren_tarief", arm_uren_tarief, false,
                          {arg::geheel_optie("klantId"), arg::geheel_optie("projectId"), arg::geheel_optie("medewerkerId")}));
    r.opdracht(onder_slot("uren_instellingen_opslaan", opslaan<uren_instellingen_opslaan>));
    r.opdracht(onder_slot("medewerker_opslaan", opslaan<medewerker_opslaan>));
    r.opdracht(onder_slot("medewerker_verwijderen", arm_medewerker_verwijderen, true, {arg::geheel("id")}));
    r.opdracht(onder_slot("klanttarief_opslaan", opslaan<klanttarief_opslaan>));
    r.opdracht(onder_slot("uur_opslaan", opslaan_door_aanroeper<uur_opslaan>));
    r.opdracht(onder_slot("rit_opslaan", opslaan_door_aanroeper<rit_opslaan>));
    r.opdracht(onder_slot("uren_verwijderen", opslaan<uren_verwijderen>));
    r.opdracht(onder_slot("uren_markeren", opslaan_door_aanroeper<uren_markeren>));
    r.opdracht(onder_slot("uren_timer_start", timer_wissel<uren_timer_start>));
    r.opdracht(onder_slot("uren_timer", arm_uren_timer, false));
    r.opdracht(onder_slot("uren_timer_stop", timer_wissel<uren_timer_stop>));
    r.opdracht({.naam = "uren_factureren",
                .slot = Slotvorm::fase,
                .meldingen = {"factuur", "klant", "uren"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_uren_factureren});
    r.opdracht(onder_slot("uren_lijst", lezen<uren_lijst>, false));
    r.opdracht(onder_slot("uren_open", arm_uren_open, false, {arg::geheel("klantId")}));
    r.opdracht(onder_slot("uren_klant", lezen<uren_klant>, false));
    r.opdracht(onder_slot("uren_keuzes", [](Opdracht& op) { return uren_keuzes(op.db()); }, false));
}

}  // namespace vz
