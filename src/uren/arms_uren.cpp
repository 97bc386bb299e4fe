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

template <Uitkomst<Json> (*H)(Db&, const Json&)>
Uitkomst<Json> lezen(Opdracht& op) {
    return op.vergrendeld([&](Db& db) { return H(db, op.args); });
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
    const std::int64_t nu = op.diensten.klok.nu_seconden();
    return op.vergrendeld([&](Db& db) { return H(db, op.args, op.aanroeper.naam, nu); });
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

Uitkomst<Json> arm_uren_tarief(Opdracht& op) {
    const auto klant = uren_id_arg(op.args, "klantId");
    const auto project = uren_id_arg(op.args, "projectId");
    const auto medewerker = uren_id_arg(op.args, "medewerkerId");
    return op.vergrendeld([&](Db& db) { return uren_tarief(db, klant, project, medewerker); });
}

Uitkomst<Json> arm_uren_timer(Opdracht& op) {
    const std::int64_t nu = op.diensten.klok.nu_seconden();
    return op.vergrendeld([&](Db& db) { return uren_timer(db, op.aanroeper.naam, nu); });
}

Uitkomst<Json> arm_medewerker_verwijderen(Opdracht& op) {
    auto u = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_geheel_getal(op.args, "id");
        if (!id) return fout(id.error());
        return medewerker_verwijderen(db, *id);
    });
    if (u) uren_melden(op, *u);
    return u;
}

Uitkomst<Json> arm_uren_open(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto klant = arg_geheel_getal(op.args, "klantId");
        if (!klant) return fout(klant.error());
        return uren_open(db, *klant);
    });
}

// Invoices left in creation by sessions that are gone are cleared first; the new invoice, its
// customer and the hours lists change.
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

}  // namespace

void registreer_uren(ArmRegister& r) {
    r.exact("uren_tarief", arm_uren_tarief);
    r.exact("uren_instellingen_opslaan", opslaan<uren_instellingen_opslaan>);
    r.exact("medewerker_opslaan", opslaan<medewerker_opslaan>);
    r.exact("medewerker_verwijderen", arm_medewerker_verwijderen);
    r.exact("klanttarief_opslaan", opslaan<klanttarief_opslaan>);
    r.exact("uur_opslaan", opslaan_door_aanroeper<uur_opslaan>);
    r.exact("rit_opslaan", opslaan_door_aanroeper<rit_opslaan>);
    r.exact("uren_verwijderen", opslaan<uren_verwijderen>);
    r.exact("uren_markeren", opslaan_door_aanroeper<uren_markeren>);
    r.exact("uren_timer_start", timer_wissel<uren_timer_start>);
    r.exact("uren_timer", arm_uren_timer);
    r.exact("uren_timer_stop", timer_wissel<uren_timer_stop>);
    r.exact("uren_factureren", arm_uren_factureren);
    r.exact("uren_lijst", lezen<uren_lijst>);
    r.exact("uren_open", arm_uren_open);
    r.exact("uren_klant", lezen<uren_klant>);
    r.exact("uren_keuzes", [](Opdracht& op) { return op.vergrendeld([](Db& db) { return uren_keuzes(db); }); });
}

}  // namespace vz
