/*
 * Turns one request of the bank screen into a call of the matching Ponto operation: the action
 * name picks it, and linking, fetching and unlinking pass through a shared wrapper that checks the
 * right first.
 */
#include "bank/ponto_direct.h"

#include <string>

#include "bank/ponto.h"
#include "platform/direct.h"
#include "platform/route.h"

namespace vz {

Uitkomst<Json> ponto_taak(DirectContext& c) {
    auto actie = c.args.tekst("actie");
    if (!actie) return fout(actie.error());
    auto args = c.args.waarde("args");
    if (!args) return fout(args.error());

    // A refused right returns before `werk` is called, so the operation has no effect then. The
    // return type is spelled out because the paths return different types.
    auto met_recht = [&](auto&& werk) -> Uitkomst<Json> {
        if (c.staat) {
            if (auto r = rechten_eis(*c.staat, "bank:2"); !r) return fout(r.error());
        }
        return werk();
    };
    if (*actie == "status") return ponto_status();
    if (*actie == "annuleer") {
        ponto_annuleren();
        return Json(nullptr);
    }
    if (*actie == "koppel") return met_recht([] { return ponto_koppelen(); });
    if (*actie == "ophalen") return met_recht([&] { return ponto_ophalen(*args); });
    if (*actie == "ontkoppel") return met_recht([] { return ponto_ontkoppelen(); });
    return fout("Onbekende Ponto-actie: " + *actie);
}

void registreer_direct_ponto(DirectRegister& r) { r.voeg_toe("ponto", DirectSoort::Blokkerend, ponto_taak, true); }

}  // namespace vz
