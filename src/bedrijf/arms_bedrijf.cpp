/*
 * Binds operation names to the handlers of the own companies, the standard texts and the
 * preferences. A request reaches an arm, which takes the connection and the arguments from the
 * Opdracht and returns the handler's result unchanged. Three templates cover handlers that differ
 * only in what they are given; small named functions serve those that want single arguments picked
 * out or no connection at all. Argument names occur both in the registration and in the arm or
 * handler that reads them, so the two have to change together.
 */
#include "bedrijf/arms_bedrijf.h"

#include "bedrijf/bedrijf.h"
#include "bedrijf/bedrijf_teksten.h"
#include "bedrijf/teksten.h"
#include "bedrijf/voorkeuren.h"
#include "kern/argumenten.h"

namespace vz {

namespace {

// Arms that hand the connection, held by the frame, and the arguments to one handler.
template <Uitkomst<Json> (*H)(Db&, const Json&)>
Uitkomst<Json> met_args(Opdracht& op) {
    // H is a template parameter, so each handler gives its own plain function with the signature
    // an arm needs; nothing is captured or stored.
    return H(op.db(), op.args);
}

// For handlers that take nothing but the connection; the operations registered with it declare no
// arguments either.
template <Uitkomst<Json> (*H)(Db&)>
Uitkomst<Json> zonder_args(Opdracht& op) {
    return H(op.db());
}

// For handlers that also need op.diensten, here voorkeuren_nummers and
// voorkeuren_adresblok_voorbeeld.
template <Uitkomst<Json> (*H)(Db&, const Diensten&, const Json&)>
Uitkomst<Json> met_diensten(Opdracht& op) {
    return H(op.db(), op.diensten, op.args);
}

// Without companyId the handler falls back to the company with the lowest id.
Uitkomst<Json> arm_bedrijf(Opdracht& op) { return bedrijf(op.db(), op.geheel_optie("companyId")); }

// The check works on the form alone: no database state lock.
Uitkomst<Json> arm_bedrijf_controle(Opdracht& op) { return bedrijf_controle(op.args); }

// Reads companyId as a required number, matching arg::geheel in the registration; there is no
// fallback to a first company here, as there is when reading.
Uitkomst<Json> arm_bedrijf_verwijderen(Opdracht& op) { return bedrijf_verwijderen(op.db(), op.geheel("companyId")); }

Uitkomst<Json> arm_bedrijf_teksten_vervangen(Opdracht& op) {
    // A missing soort means "iban". That default lives here and not in the registration, which
    // only marks the argument as optional.
    return bedrijf_teksten_vervangen(op.db(), op.geheel("companyId"), op.tekst_optie("soort").value_or("iban"));
}

// The fields of the company form; the handlers read them from the arguments as a whole.
std::vector<Argument> bedrijfsform(std::initializer_list<Argument> eerst) {
    // The arguments given in `eerst` come first, then eighteen optional values and the flag: 19
    // arguments for bedrijf_controle, 22 for bedrijf_opslaan with its three extra ones. The first
    // fifteen names are the keys of FORMKOLOMMEN in bedrijf.cpp, so a new form column needs its
    // key in both places.
    std::vector<Argument> v(eerst);
    for (std::string_view k : {"bedrijfsnaam", "naam", "adres", "adresExtra", "postcode", "plaats", "provincie",
                               "telefoon", "mobiel", "website", "kvk", "btw", "iban", "tenaam", "voorvoegsel",
                               "landCode", "email", "emailNaam"})
        v.push_back(arg::waarde_optie(k));
    v.push_back(arg::vlag("vrijgesteld"));
    return v;
}

}  // namespace

// Each entry is a designated initializer: the fields must keep the order in which the struct
// declares them, and a field left out, such as .args or .fouten, takes its default.
void registreer_bedrijf(ArmRegister& r) {
    r.opdracht({.naam = "bedrijf",
                .args = {arg::geheel_optie("companyId")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_bedrijf});
    // The only operation here with Slotvorm::geen, which fits because its arm never asks for
    // op.db(). The caller supplies landCode itself, since no country row can be read.
    r.opdracht({.naam = "bedrijf_controle", .args = bedrijfsform({}), .slot = Slotvorm::geen, .arm = arm_bedrijf_controle});
    // Without id a company is added, with id that one is updated and `versie` is compared with the
    // stored form. A landCode sent along has no effect: the handler replaces it with the code
    // belonging to landId.
    r.opdracht({.naam = "bedrijf_opslaan",
                .args = bedrijfsform({arg::geheel_optie("landId"), arg::geheel_optie("id"), arg::tekst_optie("versie")}),
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = met_args<bedrijf_opslaan>});
    r.opdracht({.naam = "bedrijf_verwijderen",
                .args = {arg::geheel("companyId")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_bedrijf_verwijderen});
    r.opdracht({.naam = "bedrijf_teksten",
                .args = {arg::geheel_optie("companyId"), arg::waarde_optie("iban"), arg::waarde_optie("kvk"),
                         arg::waarde_optie("landCode")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = met_args<bedrijf_teksten>});
    r.opdracht({.naam = "bedrijf_teksten_vervangen",
                .args = {arg::geheel("companyId"), arg::tekst_optie("soort")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_bedrijf_teksten_vervangen});
    r.opdracht({.naam = "teksten", .slot = Slotvorm::handler, .arm = zonder_args<teksten>});
    r.opdracht({.naam = "teksten_opslaan",
                .args = {arg::waarde_optie("perTaal"), arg::waarde_optie("sjablonen"), arg::waarde_optie("sjablonenWeg"),
                         arg::waarde_optie("voetteksten"), arg::waarde_optie("voettekstenWeg"),
                         arg::waarde_optie("voorwaarden"), arg::waarde_optie("toonVoetregel"),
                         arg::waarde_optie("voorwaardenMee")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = met_args<teksten_opslaan>});
    r.opdracht({.naam = "tekstsjablonen",
                .args = {arg::geheel_optie("cardsHandle")},
                .slot = Slotvorm::handler,
                .arm = met_args<tekstsjablonen>});
    r.opdracht({.naam = "tekstsjabloon_bewaren",
                .args = {arg::waarde_optie("soort"), arg::waarde_optie("naam"), arg::waarde_optie("tekst")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = met_args<tekstsjabloon_bewaren>});
    r.opdracht({.naam = "voorkeuren", .slot = Slotvorm::handler, .arm = zonder_args<voorkeuren>});
    r.opdracht({.naam = "voorkeuren_editor", .slot = Slotvorm::handler, .arm = zonder_args<voorkeuren_editor>});
    // Like voorkeuren_adresblok_opslaan below, this takes a `versie` and declares conflict as its
    // one error kind.
    r.opdracht({.naam = "voorkeuren_opslaan",
                .args = {arg::waarde_optie("waarden"), arg::waarde_optie("verplicht"), arg::tekst_optie("versie")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::conflict},
                .arm = met_args<voorkeuren_opslaan>});
    r.opdracht({.naam = "voorkeuren_voorraad",
                .args = {arg::waarde_optie("productId"), arg::waarde_optie("hoeveelheid"),
                         arg::waarde_optie("cardsHandle")},
                .slot = Slotvorm::handler,
                .arm = met_args<voorkeuren_voorraad>});
    r.opdracht({.naam = "voorkeuren_nummers",
                .args = {arg::waarde_optie("waarden")},
                .slot = Slotvorm::handler,
                .arm = met_diensten<voorkeuren_nummers>});
    r.opdracht({.naam = "voorkeuren_adresblok", .slot = Slotvorm::handler, .arm = zonder_args<voorkeuren_adresblok>});
    r.opdracht({.naam = "voorkeuren_adresblok_opslaan",
                .args = {arg::waarde_optie("regels"), arg::tekst_optie("versie")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::conflict},
                .arm = met_args<voorkeuren_adresblok_opslaan>});
    r.opdracht({.naam = "voorkeuren_adresblok_klanten",
                .args = {arg::waarde_optie("zoek")},
                .slot = Slotvorm::handler,
                .arm = met_args<voorkeuren_adresblok_klanten>});
    r.opdracht({.naam = "voorkeuren_adresblok_voorbeeld",
                .args = {arg::waarde_optie("regels"), arg::waarde_optie("klantId")},
                .slot = Slotvorm::handler,
                .arm = met_diensten<voorkeuren_adresblok_voorbeeld>});
}

}  // namespace vz
