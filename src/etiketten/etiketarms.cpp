#include "etiketten/etiketarms.h"

#include <string_view>
#include <utility>
#include <vector>

#include "etiketten/etiketinhoud.h"
#include "etiketten/etiketinstellingen.h"
#include "etiketten/etiketvel.h"
#include "kern/argumenten.h"

namespace vz {

namespace {

// Every label arm under the lock the frame holds: the handler (Db&, args); the label's and
// sheet's fields are the module's to read.
template <class H>
Arm etiket_arm(H handler) {
    return [handler = std::move(handler)](Opdracht& op) -> Uitkomst<Json> { return handler(op.db(), op.args); };
}

}  // namespace

void registreer_etiketten(ArmRegister& r) {
    using S = Slotvorm;
    const std::vector<std::string_view> tabellen = {"etiketvellen", "etiketinstellingen"};
    r.opdracht({.naam = "etiket_vellen", .slot = S::handler, .tabellen = tabellen,
                .arm = etiket_arm([](Db& db, const Json&) { return etiket_vellen(db); })});
    r.opdracht({.naam = "etiket_vel_opslaan", .slot = S::handler, .tabellen = tabellen,
                .arm = etiket_arm([](Db& db, const Json& args) { return etiket_vel_opslaan(db, args); })});
    // The id is the handler's to read, with its own message for a missing one.
    r.opdracht({.naam = "etiket_vel_verwijderen", .args = {arg::waarde_optie("id")}, .slot = S::handler,
                .tabellen = tabellen, .arm = etiket_arm([](Db& db, const Json& args) -> Uitkomst<Json> {
                    auto id = arg_geheel_getal(args, "id");
                    if (!id) return fout(id.error());
                    return etiket_vel_verwijderen(db, *id);
                })});
    r.opdracht({.naam = "etiket_instellingen", .slot = S::handler, .tabellen = tabellen,
                .arm = etiket_arm([](Db& db, const Json&) { return etiket_instellingen(db); })});
    r.opdracht({.naam = "etiket_instellingen_opslaan", .slot = S::handler, .tabellen = tabellen,
                .arm = etiket_arm([](Db& db, const Json& args) { return etiket_instellingen_opslaan(db, args); })});
    r.opdracht({.naam = "etiket_html", .slot = S::handler, .tabellen = tabellen,
                .arm = etiket_arm([](Db& db, const Json& args) { return etiket_html(db, args); })});
}

}  // namespace vz
