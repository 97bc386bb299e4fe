#include "bedrijf/arms_bedrijf.h"

#include "bedrijf/bedrijf.h"
#include "bedrijf/bedrijf_teksten.h"
#include "bedrijf/teksten.h"
#include "bedrijf/voorkeuren.h"
#include "kern/argumenten.h"

namespace vz {

namespace {

// Arms that hand the locked connection and the arguments to one handler.
template <Uitkomst<Json> (*H)(Db&, const Json&)>
Uitkomst<Json> met_args(Opdracht& op) {
    return op.vergrendeld([&](Db& db) { return H(db, op.args); });
}

Uitkomst<Json> arm_bedrijf(Opdracht& op) {
    return op.vergrendeld([&](Db& db) { return bedrijf(db, arg_geheel_getal_optie(op.args, "companyId")); });
}

// The check works on the form alone: no database state lock.
Uitkomst<Json> arm_bedrijf_controle(Opdracht& op) { return bedrijf_controle(op.args); }

Uitkomst<Json> arm_bedrijf_verwijderen(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_geheel_getal(op.args, "companyId");
        if (!id) return fout(id.error());
        return bedrijf_verwijderen(db, *id);
    });
}

Uitkomst<Json> arm_bedrijf_teksten_vervangen(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_geheel_getal(op.args, "companyId");
        if (!id) return fout(id.error());
        auto soort = arg_tekst(op.args, "soort");
        return bedrijf_teksten_vervangen(db, *id, soort ? *soort : "iban");
    });
}

Uitkomst<Json> arm_teksten(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return teksten(db); });
}

// One arm for the nine preference opdrachten; the handler matches the name again.
Uitkomst<Json> arm_voorkeuren(Opdracht& op) {
    return op.vergrendeld([&](Db& db) { return voorkeuren_opdracht(db, op.diensten, op.naam, op.args); });
}

}  // namespace

void registreer_bedrijf(ArmRegister& r) {
    r.exact("bedrijf", arm_bedrijf);
    r.exact("bedrijf_controle", arm_bedrijf_controle);
    r.exact("bedrijf_opslaan", met_args<bedrijf_opslaan>);
    r.exact("bedrijf_verwijderen", arm_bedrijf_verwijderen);
    r.exact("bedrijf_teksten", met_args<bedrijf_teksten>);
    r.exact("bedrijf_teksten_vervangen", arm_bedrijf_teksten_vervangen);
    r.exact("teksten", arm_teksten);
    r.exact("teksten_opslaan", met_args<teksten_opslaan>);
    r.exact("tekstsjablonen", met_args<tekstsjablonen>);
    r.exact("tekstsjabloon_bewaren", met_args<tekstsjabloon_bewaren>);
    for (auto naam : {"voorkeuren", "voorkeuren_adresblok", "voorkeuren_adresblok_klanten", "voorkeuren_adresblok_opslaan",
                      "voorkeuren_adresblok_voorbeeld", "voorkeuren_editor", "voorkeuren_nummers", "voorkeuren_opslaan",
                      "voorkeuren_voorraad"})
        r.exact(naam, arm_voorkeuren);
}

}  // namespace vz
