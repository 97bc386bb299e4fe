#include "gebruikers/aanmelding.h"
#include "gebruikers/rechten.h"
#include "kern/dispatcher.h"
#include "rapportages/arms_rapportages.h"
#include "rapportages/btw.h"
#include "rapportages/dashboard.h"
#include "rapportages/debiteuren.h"
#include "rapportages/omzet.h"
#include "rapportages/rapport_kop.h"

namespace vz {

void registreer_rapportages(ArmRegister& r) {
    // The figures and both rights filters under one lock: what the caller may see is read
    // in the same turn as the figures.
    r.opdracht({.naam = "dashboard",
                .args = {arg::tekst_optie("van"), arg::tekst_optie("tot"), arg::tekst_optie("filter"),
                         arg::geheel_optie("bedrijf"), arg::geheel_optie("grafiekjaar")},
                .slot = Slotvorm::handler,
                .arm = [](Opdracht& op) -> Uitkomst<Json> {
                    Db& db = op.db();
                    auto a = dashboard(db, op.args);
                    if (!a) return a;
                    // A probe that fails counts as users being active, and so as a caller without a sign-in.
                    auto actief = actieve_gebruiker_bestaat(db);
                    const bool gebruikers = !actief || *actief;
                    std::optional<Rechten> rol;
                    if (actief && *actief)
                        if (auto g = sessie_gebruiker(op.staat.pad, op.aanroeper)) rol = rol_rechten_lezen(db, g->id);
                    return dashboard_inperken(gebruikers, rol, dashboard_filteren(gebruikers, rol, std::move(*a)));
                }});
    // Every report starts with its period and the chosen own company (rapport_kop).
    using Rapport = Uitkomst<Json> (*)(Db&, const Json&);
    for (auto [naam, rapport] : {std::pair<std::string_view, Rapport>{"rapport_omzet", rapport_omzet},
                                 {"rapport_klanten", rapport_klanten},
                                 {"rapport_producten", rapport_producten},
                                 {"rapport_winst", rapport_winst},
                                 {"rapport_debiteuren", rapport_debiteuren},
                                 {"rapport_betalingen", rapport_betalingen},
                                 {"rapport_btw", rapport_btw}})
        r.opdracht({.naam = naam,
                    .args = {arg::tekst("van", &KIES_PERIODE), arg::tekst("tot", &KIES_PERIODE),
                             arg::geheel_optie("bedrijf")},
                    .slot = Slotvorm::handler,
                    .arm = [rapport](Opdracht& op) { return rapport(op.db(), op.args); }});
}

}  // namespace vz
