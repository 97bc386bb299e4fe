#include "uren/arms_projecten.h"

#include "kern/argumenten.h"
#include "uren/koppelen.h"
#include "uren/projecten.h"
#include "uren/projectlijst.h"
#include "uren/uren.h"

namespace vz {

namespace {

std::int64_t antwoord_id(const Json& a) { return arg_geheel_getal_optie(a, "id").value_or(0); }
bool antwoord_nieuw(const Json& a) { return a.is_object() && a.contains("nieuw") && a["nieuw"] == true; }

// Today's local date by the services' clock.
std::string vandaag(Opdracht& op) { return lokaal_moment(op.diensten.klok.nu_seconden()).substr(0, 10); }

// A handler of the required whole number `sleutel`, read before the lock.
template <Uitkomst<Json> (*H)(Db&, std::int64_t)>
Uitkomst<Json> met_id(Opdracht& op, std::string_view sleutel) {
    auto id = arg_geheel_getal(op.args, sleutel);
    if (!id) return fout(id.error());
    return op.vergrendeld([&](Db& db) { return H(db, *id); });
}

// The tail of project_bewaar, project_koppelen and project_weg.
void project_melden(Opdracht& op, const Json& a, bool documenten_ook) {
    op.melden("project", antwoord_id(a), antwoord_nieuw(a));
    op.melden("uren", 0, false);
    if (documenten_ook) {
        op.melden("factuur", 0, false);
        op.melden("uitgave", 0, false);
    }
}

Uitkomst<Json> arm_projecten(Opdracht& op) {
    const std::string dag = vandaag(op);
    return op.vergrendeld([&](Db& db) { return projecten(db, dag); });
}

Uitkomst<Json> arm_project_detail(Opdracht& op) {
    auto id = arg_geheel_getal(op.args, "id");
    if (!id) return fout(id.error());
    const std::string dag = vandaag(op);
    return op.vergrendeld([&](Db& db) { return project_detail(db, *id, dag); });
}

Uitkomst<Json> arm_project_onderdeelkeuzes(Opdracht& op) {
    const auto klant = arg_geheel_getal_optie(op.args, "klantId");
    return op.vergrendeld([&](Db& db) { return project_onderdeelkeuzes(db, klant); });
}

Uitkomst<Json> arm_project_opslaan(Opdracht& op) {
    const std::int64_t nu = op.diensten.klok.nu_seconden();
    auto u = op.vergrendeld([&](Db& db) { return project_opslaan(db, op.args, nu); });
    if (u) {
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
    const std::int64_t nu = op.diensten.klok.nu_seconden();
    auto u = op.vergrendeld([&](Db& db) { return project_bewaar(db, op.args, nu); });
    if (u) project_melden(op, *u, false);
    return u;
}

Uitkomst<Json> arm_project_koppelen(Opdracht& op) {
    auto u = op.vergrendeld([&](Db& db) { return project_koppelen(db, op.args); });
    if (u) project_melden(op, *u, true);
    return u;
}

Uitkomst<Json> arm_project_weg(Opdracht& op) {
    auto u = met_id<project_weg>(op, "id");
    if (u) project_melden(op, *u, true);
    return u;
}

}  // namespace

void registreer_projecten(ArmRegister& r) {
    r.exact("projecten", arm_projecten);
    r.exact("project_keuzes", [](Opdracht& op) { return op.vergrendeld([](Db& db) { return project_keuzes(db); }); });
    r.exact("project_detail", arm_project_detail);
    r.exact("project_kandidaten", [](Opdracht& op) { return met_id<project_kandidaten>(op, "id"); });
    r.exact("project_uit_offerte", [](Opdracht& op) { return met_id<project_uit_offerte>(op, "cardsHandle"); });
    r.exact("project_onderdeelkeuzes", arm_project_onderdeelkeuzes);
    r.exact("project_opslaan", arm_project_opslaan);
    r.exact("project_verwijderen", arm_project_verwijderen);
    r.exact("project_bewaar", arm_project_bewaar);
    r.exact("project_koppelen", arm_project_koppelen);
    r.exact("project_weg", arm_project_weg);
}

}  // namespace vz
