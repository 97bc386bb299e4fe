/*
 * Ties the five commands that change schedules to the functions that do the database work, and
 * sends notices of what changed. New, save and pause are registered as Slotvorm::handler and work
 * on op.db() directly. Make and remove are Slotvorm::fase: they enter the database through
 * op.vergrendeld in separate steps, with the check on open editors between them. In every arm the
 * notices follow the successful database work, so a failed command announces nothing.
 */
#include "termijnen/planning_arms.h"

#include "kern/argumenten.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "termijnen/planning_basis.h"
#include "termijnen/planning_maak.h"
#include "termijnen/planning_wijzigen.h"

namespace vz {

namespace {

// {n} is filled in by basis_vrij with the name the session register gives for the other editor.
constexpr Drietal BASIS_BEWERKT{
    "De basisfactuur van deze planning wordt nu bewerkt door {n}. Probeer het straks opnieuw.",
    "The base invoice of this schedule is being edited by {n}. Please try again later.",
    "Die Basisrechnung dieser Planung wird gerade von {n} bearbeitet. Bitte versuchen Sie es später erneut."};

// An id from a handler's reply for a notice: a whole number, else -1.
std::int64_t id_of_min1(const Json& v, const char* k) {
    // The order of the tests matters: reading an absent key from a const Json is undefined, so
    // contains comes before the lookup. 12 gives 12; null, "12" and 12.5 give -1.
    return v.is_object() && v.contains(k) && v[k].is_number_integer() ? v[k].get<std::int64_t>() : -1;
}

Uitkomst<Json> arm_planning_nieuw(Opdracht& op) {
    auto a = planning_nieuw(op.db(), op.args, op.aanroeper.naam);
    if (a) {
        // The last argument is true where the record is new, as here, and false where an existing
        // one changed or went away.
        op.melden("planning", id_of_min1(*a, "planningId"), true);
        op.melden("klant", id_of_min1(*a, "klantId"), false);
    }
    return a;
}

Uitkomst<Json> arm_planning_opslaan(Opdracht& op) {
    auto a = planning_opslaan(op.db(), op.args, op.aanroeper.naam);
    // The number comes from the reply and not from the arguments, because planningId is optional
    // for this command.
    if (a) op.melden("planning", id_of_min1(*a, "planningId"), false);
    return a;
}

// Pauses unless `pauze` is the JSON value false: an absent pauze pauses.
Uitkomst<Json> arm_planning_pauze(Opdracht& op) {
    const std::int64_t id = op.geheel("planningId");
    // The comparison includes the JSON type: only the boolean false resumes, while 0 or "false"
    // pauses just like true.
    const bool pauze = op.waarde("pauze") != Json(false);
    auto a = planning_pauze(op.db(), id, pauze, op.aanroeper.naam);
    if (a) op.melden("planning", id, false);
    return a;
}

// Making a period and removing a schedule both work from the base invoice, and neither may
// run while another session has it open in the editor: its CardsHandle when it is free.
Uitkomst<std::int64_t> basis_vrij(Opdracht& op, std::int64_t id) {
    auto basis = op.vergrendeld([&](Db& db) { return planning_basisdocument(db, id); });
    // A schedule that no longer exists stops here, before the editors are looked at.
    if (!basis) return fout(basis.error());
    // The caller's own session is passed along so that its own open editor does not block it.
    if (auto wie = op.sessies().bewerkt_door_ander(factuur_sleutel(*basis), op.aanroeper.sessie))
        return fout(tekst_format(BASIS_BEWERKT, {{"n", *wie}}), Foutsoort::conflict);
    return *basis;
}

Uitkomst<Json> arm_planning_verwijderen(Opdracht& op) {
    const std::int64_t id = op.geheel("planningId");
    // Only the outcome counts here; planning_verwijderen reads the handle again inside its own
    // transaction.
    if (auto basis = basis_vrij(op, id); !basis) return fout(basis.error());
    auto weg = op.vergrendeld([&](Db& db) { return planning_verwijderen(db, id); });
    if (!weg) return fout(weg.error());
    // The caller may itself have had the base invoice open. Its edit lock is released because the
    // document behind that key is now gone.
    op.sessies().bewerkslot_vrijgeven(factuur_sleutel(weg->cards_handle), op.aanroeper.sessie);
    op.melden("planning", id, false);
    // The handle and customer come from the result, since the rows they were read from can no
    // longer be queried.
    op.melden("factuur", weg->cards_handle, false);
    op.melden("klant", weg->klant_id, false);
    return Json(true);
}

// The period is asked for after the base invoice proved free, as it always was.
Uitkomst<Json> arm_planning_maak(Opdracht& op) {
    const std::int64_t id = op.geheel("planningId");
    if (auto basis = basis_vrij(op, id); !basis) return fout(basis.error());
    const bool overslaan = op.waar("overslaan");
    auto a = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto periode = op.tekst_optie("periode");
        if (!periode) return fout(ontbreekt("periode"));
        return planning_maak(db, id, *periode, overslaan, op.aanroeper.naam);
    });
    if (!a) return a;
    op.melden("planning", id, false);
    // Without a whole-number cardsHandle in the reply there is no new invoice to announce, and the
    // schedule notice is the only one.
    if (a->contains("cardsHandle") && (*a)["cardsHandle"].is_number_integer()) {
        op.melden("factuur", (*a)["cardsHandle"].get<std::int64_t>(), true);
        op.melden("klant", id_of_min1(*a, "klantId"), false);
    }
    return a;
}

// The fields of a schedule's form, each checked by planning_invoer_controleren.
std::vector<Argument> planningvelden(std::initializer_list<Argument> eerst) {
    std::vector<Argument> v(eerst);
    // These nine follow the command's own arguments, so planning_nieuw accepts twelve and
    // planning_opslaan eleven.
    for (std::string_view k : {"naam", "eenheid", "elke", "volgende", "eindDatum", "maxAantal", "vooraf",
                               "opmerkingen", "achteraf"})
        v.push_back(arg::waarde_optie(k));
    return v;
}

}  // namespace

// Each entry must stay in step with its arm: slot with the way the arm reaches the database,
// meldingen with the kinds it passes to op.melden.
void registreer_planning_wijzigen(ArmRegister& r) {
    r.opdracht({.naam = "planning_nieuw",
                .args = planningvelden({arg::geheel_optie("bron"), arg::geheel_optie("klantId"),
                                        arg::geheel_optie("bedrijf")}),
                .slot = Slotvorm::handler,
                .meldingen = {"planning", "klant"},
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_planning_nieuw});
    r.opdracht({.naam = "planning_opslaan",
                .args = planningvelden({arg::geheel_optie("planningId"), arg::tekst_optie("vervolg")}),
                .slot = Slotvorm::handler,
                .meldingen = {"planning"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_planning_opslaan});
    r.opdracht({.naam = "planning_pauze",
                .args = {arg::geheel("planningId"), arg::waarde_optie("pauze")},
                .slot = Slotvorm::handler,
                .meldingen = {"planning"},
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_planning_pauze});
    // periode is declared optional so that the arm itself can report its absence, after the check
    // on the base invoice.
    r.opdracht({.naam = "planning_maak",
                .args = {arg::geheel("planningId"), arg::vlag("overslaan"), arg::tekst_optie("periode")},
                .slot = Slotvorm::fase,
                .meldingen = {"planning", "factuur", "klant"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_planning_maak});
    r.opdracht({.naam = "planning_verwijderen",
                .args = {arg::geheel("planningId")},
                .slot = Slotvorm::fase,
                .meldingen = {"planning", "factuur", "klant"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_planning_verwijderen});
}

}  // namespace vz
