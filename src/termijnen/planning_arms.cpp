#include "termijnen/planning_arms.h"

#include "kern/argumenten.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "termijnen/planning_basis.h"
#include "termijnen/planning_maak.h"
#include "termijnen/planning_wijzigen.h"

namespace vz {

namespace {

constexpr Drietal BASIS_BEWERKT{
    "De basisfactuur van deze planning wordt nu bewerkt door {n}. Probeer het straks opnieuw.",
    "The base invoice of this schedule is being edited by {n}. Please try again later.",
    "Die Basisrechnung dieser Planung wird gerade von {n} bearbeitet. Bitte versuchen Sie es später erneut."};

// An id from a handler's reply for a notice: a whole number, else -1.
std::int64_t id_of_min1(const Json& v, const char* k) {
    return v.is_object() && v.contains(k) && v[k].is_number_integer() ? v[k].get<std::int64_t>() : -1;
}

Uitkomst<Json> arm_planning_nieuw(Opdracht& op) {
    auto a = op.vergrendeld([&](Db& db) { return planning_nieuw(db, op.args, op.aanroeper.naam); });
    if (a) {
        op.melden("planning", id_of_min1(*a, "planningId"), true);
        op.melden("klant", id_of_min1(*a, "klantId"), false);
    }
    return a;
}

Uitkomst<Json> arm_planning_opslaan(Opdracht& op) {
    auto a = op.vergrendeld([&](Db& db) { return planning_opslaan(db, op.args, op.aanroeper.naam); });
    if (a) op.melden("planning", id_of_min1(*a, "planningId"), false);
    return a;
}

// Pauses unless `pauze` is the JSON value false: an absent pauze pauses.
Uitkomst<Json> arm_planning_pauze(Opdracht& op) {
    auto id = arg_geheel_getal(op.args, "planningId");
    if (!id) return fout(id.error());
    const bool pauze = !(op.args.is_object() && op.args.contains("pauze") && op.args["pauze"] == false);
    auto a = op.vergrendeld([&](Db& db) { return planning_pauze(db, *id, pauze, op.aanroeper.naam); });
    if (a) op.melden("planning", *id, false);
    return a;
}

// Making a period and removing a schedule both work from the base invoice, and neither may
// run while another session has it open in the editor.
Uitkomst<Json> arm_planning_basis(Opdracht& op) {
    auto id = arg_geheel_getal(op.args, "planningId");
    if (!id) return fout(id.error());
    auto basis = op.vergrendeld([&](Db& db) { return planning_basisdocument(db, *id); });
    if (!basis) return fout(basis.error());
    const std::string sleutel = factuur_sleutel(*basis);
    if (auto wie = op.sessies().bewerkt_door_ander(sleutel, op.aanroeper.sessie))
        return fout(tekst_format(BASIS_BEWERKT, {{"n", *wie}}));

    if (op.naam == "planning_verwijderen") {
        auto weg = op.vergrendeld([&](Db& db) { return planning_verwijderen(db, *id); });
        if (!weg) return fout(weg.error());
        op.sessies().bewerkslot_vrijgeven(factuur_sleutel(weg->cards_handle), op.aanroeper.sessie);
        op.melden("planning", *id, false);
        op.melden("factuur", weg->cards_handle, false);
        op.melden("klant", weg->klant_id, false);
        return Json(true);
    }

    const bool overslaan = op.args.is_object() && op.args.contains("overslaan") && op.args["overslaan"] == true;
    auto a = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto periode = arg_tekst(op.args, "periode");
        if (!periode) return fout(periode.error());
        return planning_maak(db, *id, *periode, overslaan, op.aanroeper.naam);
    });
    if (!a) return a;
    op.melden("planning", *id, false);
    if (a->contains("cardsHandle") && (*a)["cardsHandle"].is_number_integer()) {
        op.melden("factuur", (*a)["cardsHandle"].get<std::int64_t>(), true);
        op.melden("klant", id_of_min1(*a, "klantId"), false);
    }
    return a;
}

}  // namespace

void registreer_planning_wijzigen(ArmRegister& r) {
    r.exact("planning_nieuw", arm_planning_nieuw);
    r.exact("planning_opslaan", arm_planning_opslaan);
    r.exact("planning_pauze", arm_planning_pauze);
    r.exact("planning_maak", arm_planning_basis);
    r.exact("planning_verwijderen", arm_planning_basis);
}

}  // namespace vz
