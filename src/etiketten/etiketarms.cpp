#include "etiketten/etiketarms.h"

#include <utility>

#include "etiketten/etiketinhoud.h"
#include "etiketten/etiketinstellingen.h"
#include "etiketten/etiketvel.h"
#include "kern/argumenten.h"

namespace vz {

namespace {

// Every label arm under the lock the frame holds: ensure the tables, then the handler (Db&,
// args); the label's and sheet's fields are the module's to read.
template <class H>
Arm etiket_arm(std::shared_ptr<const EtiketTabellenZeker> zeker, H handler) {
    return [zeker = std::move(zeker), handler = std::move(handler)](Opdracht& op) -> Uitkomst<Json> {
        Db& db = op.db();
        if (*zeker)
            if (auto r = (*zeker)(db); !r) return fout(r.error());
        return handler(db, op.args);
    };
}

}  // namespace

void registreer_etiketten(ArmRegister& r, EtiketTabellenZeker zeker) {
    auto z = std::make_shared<const EtiketTabellenZeker>(std::move(zeker));
    using S = Slotvorm;
    r.opdracht({.naam = "etiket_vellen", .slot = S::handler,
                .arm = etiket_arm(z, [](Db& db, const Json&) { return etiket_vellen(db); })});
    r.opdracht({.naam = "etiket_vel_opslaan", .slot = S::handler,
                .arm = etiket_arm(z, [](Db& db, const Json& args) { return etiket_vel_opslaan(db, args); })});
    // The id is read after the tables are ensured (a missing id still makes them), so the
    // schema leaves it to the handler.
    r.opdracht({.naam = "etiket_vel_verwijderen", .args = {arg::waarde_optie("id")}, .slot = S::handler,
                .arm = etiket_arm(z, [](Db& db, const Json& args) -> Uitkomst<Json> {
                    auto id = arg_geheel_getal(args, "id");
                    if (!id) return fout(id.error());
                    return etiket_vel_verwijderen(db, *id);
                })});
    r.opdracht({.naam = "etiket_instellingen", .slot = S::handler,
                .arm = etiket_arm(z, [](Db& db, const Json&) { return etiket_instellingen(db); })});
    r.opdracht({.naam = "etiket_instellingen_opslaan", .slot = S::handler,
                .arm = etiket_arm(z, [](Db& db, const Json& args) { return etiket_instellingen_opslaan(db, args); })});
    r.opdracht({.naam = "etiket_html", .slot = S::handler,
                .arm = etiket_arm(z, [](Db& db, const Json& args) { return etiket_html(db, args); })});
}

}  // namespace vz
