/*
 * Ties the project requests to the functions that do the work. Each arm takes its arguments from
 * the Opdracht, passes on the database and, where needed, the clock, and returns the resulting
 * Uitkomst unchanged. Arms that write send their change notices only after success, with the id
 * and new flag read from the reply, so a failed save announces nothing. The names an arm passes to
 * melden are the ones listed for it in registreer_projecten, so the two have to change together.
 */
#include "uren/arms_projecten.h"

#include "kern/argumenten.h"
#include "uren/koppelen.h"
#include "uren/projecten.h"
#include "uren/projectlijst.h"
#include "uren/uren.h"

namespace vz {

namespace {

// A reply without a whole-number `id` gives 0, the id that the notices about no particular record
// carry as well.
std::int64_t antwoord_id(const Json& a) { return arg_geheel_getal_optie(a, "id").value_or(0); }
// The shape and the key are tested first, so a reply that is no object, or lacks `nieuw`, gives
// false instead of being indexed.
bool antwoord_nieuw(const Json& a) { return a.is_object() && a.contains("nieuw") && a["nieuw"] == true; }

// Today's local date by the services' clock.
std::string vandaag(Opdracht& op) { return lokaal_moment(op.diensten.klok.nu_seconden()).substr(0, 10); }

// A handler of the required whole number `sleutel`, under the lock held for it.
template <Uitkomst<Json> (*H)(Db&, std::int64_t)>
Uitkomst<Json> met_id(Opdracht& op, std::string_view sleutel) {
    return H(op.db(), op.geheel(sleutel));
}

// The tail of project_bewaar, project_koppelen and project_weg.
void project_melden(Opdracht& op, const Json& a, bool documenten_ook) {
    // Only the project notice carries the reply's id and new flag; the others announce a change
    // without naming a record.
    op.melden("project", antwoord_id(a), antwoord_nieuw(a));
    op.melden("uren", 0, false);
    // False for project_bewaar, whose declaration lists neither factuur nor uitgave.
    if (documenten_ook) {
        op.melden("factuur", 0, false);
        op.melden("uitgave", 0, false);
    }
}

Uitkomst<Json> arm_projecten(Opdracht& op) { return projecten(op.db(), vandaag(op)); }

Uitkomst<Json> arm_project_detail(Opdracht& op) { return project_detail(op.db(), op.geheel("id"), vandaag(op)); }

Uitkomst<Json> arm_project_onderdeelkeuzes(Opdracht& op) {
    return project_onderdeelkeuzes(op.db(), op.geheel_optie("klantId"));
}

Uitkomst<Json> arm_project_opslaan(Opdracht& op) {
    auto u = project_opslaan(op.db(), op.args, op.diensten.klok.nu_seconden());
    if (u) {
        // Unlike in project_melden, the uren notice goes first here and carries the reply's id and
        // new flag too.
        op.melden("uren", antwoord_id(*u), antwoord_nieuw(*u));
        op.melden("project", antwoord_id(*u), antwoord_nieuw(*u));
    }
    return u;
}

Uitkomst<Json> arm_project_verwijderen(Opdracht& op) {
    auto u = met_id<project_verwijderen>(op, "id");
    if (u) {
        op.melden("uren", antwoord_id(*u), antwoord_nieuw(*u));
        op.melden("project", antwoord_id(*u), antwoord_nieuw(*u));
        op.melden("factuur", 0, false);
        op.melden("uitgave", 0, false);
    }
    return u;
}

Uitkomst<Json> arm_project_bewaar(Opdracht& op) {
    auto u = project_bewaar(op.db(), op.args, op.diensten.klok.nu_seconden());
    if (u) project_melden(op, *u, false);
    return u;
}

Uitkomst<Json> arm_project_koppelen(Opdracht& op) {
    auto u = project_koppelen(op.db(), op.args);
    if (u) project_melden(op, *u, true);
    return u;
}

Uitkomst<Json> arm_project_weg(Opdracht& op) {
    auto u = met_id<project_weg>(op, "id");
    if (u) project_melden(op, *u, true);
    return u;
}

// Fills in what the declarations here share: the handler lock and the two kinds of failure. An arm
// that sends notices must pass their names in `meldingen`; the default declares none.
Verklaring onder_slot(std::string_view naam, std::vector<Argument> args, Arm arm,
                      std::vector<std::string_view> meldingen = {}) {
    return {.naam = naam,
            .args = std::move(args),
            .slot = Slotvorm::handler,
            .meldingen = std::move(meldingen),
            .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
            .arm = std::move(arm)};
}

}  // namespace

void registreer_projecten(ArmRegister& r) {
    const std::vector<std::string_view> alle{"uren", "project", "factuur", "uitgave"};
    r.opdracht(onder_slot("projecten", {}, arm_projecten));
    r.opdracht(onder_slot("project_keuzes", {}, [](Opdracht& op) { return project_keuzes(op.db()); }));
    r.opdracht(onder_slot("project_detail", {arg::geheel("id")}, arm_project_detail));
    // onder_slot has no parameter for `tabellen`, so the declaration is held in a variable and
    // completed before it is moved into the register.
    Verklaring kandidaten = onder_slot("project_kandidaten", {arg::geheel("id")},
                                       [](Opdracht& op) { return met_id<project_kandidaten>(op, "id"); });
    kandidaten.tabellen = {"uitgaven"};
    r.opdracht(std::move(kandidaten));
    r.opdracht(onder_slot("project_uit_offerte", {arg::geheel("cardsHandle")},
                          [](Opdracht& op) { return met_id<project_uit_offerte>(op, "cardsHandle"); }));
    Verklaring keuzes = onder_slot("project_onderdeelkeuzes", {arg::geheel_optie("klantId")}, arm_project_onderdeelkeuzes);
    keuzes.tabellen = {"kostenplaatsen"};
    r.opdracht(std::move(keuzes));
    r.opdracht(onder_slot("project_opslaan", {}, arm_project_opslaan, {"uren", "project"}));
    r.opdracht(onder_slot("project_verwijderen", {arg::geheel("id")}, arm_project_verwijderen, alle));
    r.opdracht(onder_slot("project_bewaar", {}, arm_project_bewaar, {"project", "uren"}));
    r.opdracht(onder_slot("project_koppelen", {}, arm_project_koppelen, alle));
    r.opdracht(onder_slot("project_weg", {arg::geheel("id")}, arm_project_weg, alle));
}

}  // namespace vz
