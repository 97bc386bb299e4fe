#include "gebruikers/aanmelding.h"
#include "gebruikers/rechten.h"
#include "kern/dispatcher.h"
#include "rapportages/arms_rapportages.h"
#include "rapportages/btw.h"
#include "rapportages/dashboard.h"
#include "rapportages/debiteuren.h"
#include "rapportages/omzet.h"

namespace vz {

void registreer_rapportages(ArmRegister& r) {
    // The figures and both rights filters under one lock: what the caller may see is read
    // in the same turn as the figures.
    r.exact("dashboard", [](Opdracht& op) {
        return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
            auto a = dashboard(db, op.args);
            if (!a) return a;
            // A probe that fails counts as users being active, and so as a caller without a sign-in.
            auto actief = actieve_gebruiker_bestaat(db);
            const bool gebruikers = !actief || *actief;
            std::optional<Rechten> rol;
            if (actief && *actief)
                if (auto g = sessie_gebruiker(op.staat.pad, op.aanroeper)) rol = rol_rechten_lezen(db, g->id);
            return dashboard_inperken(gebruikers, rol, dashboard_filteren(gebruikers, rol, std::move(*a)));
        });
    });
    using Rapport = Uitkomst<Json> (*)(Db&, const Json&);
    for (auto [naam, rapport] : {std::pair<std::string_view, Rapport>{"rapport_omzet", rapport_omzet},
                                 {"rapport_klanten", rapport_klanten},
                                 {"rapport_producten", rapport_producten},
                                 {"rapport_winst", rapport_winst},
                                 {"rapport_debiteuren", rapport_debiteuren},
                                 {"rapport_betalingen", rapport_betalingen},
                                 {"rapport_btw", rapport_btw}})
        r.exact(naam, [rapport](Opdracht& op) { return op.vergrendeld([&](Db& db) { return rapport(db, op.args); }); });
}

}  // namespace vz
