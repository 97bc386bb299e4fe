#include "gebruikers/arms_gebruikers.h"

#include "gebruikers/aanmelding.h"
#include "gebruikers/herstel.h"
#include "kern/slot.h"

namespace vz {

namespace {

// Each step of an opdracht under the state lock, released between steps, so a password
// hash or a mail delivery never holds it.
OnderSlot slot_van(Opdracht& op) {
    return [&op](const std::function<void(Db&)>& f) -> Uitkomst<void> {
        auto slot = staat_vergrendelen(op.staat);
        if (!slot) return fout(slot.error());
        f(op.staat.db);
        return gelukt();
    };
}

}  // namespace

void registreer_gebruikers(ArmRegister& r) {
    for (const char* naam : {"aanmelden", "aanmelding", "afmelden", "gebruikers", "gebruiker_opslaan",
                             "gebruiker_verwijderen", "rol_opslaan", "rol_verwijderen", "wachtwoord_wijzigen",
                             "wachtwoord_herstellen", "support_uitdaging", "support_aanmelden", "rechten_eis"})
        r.exact(naam, [](Opdracht& op) {
            return gebruikers_opdracht(op.diensten, slot_van(op), op.staat.pad, op.aanroeper, op.naam, op.args);
        });
    r.exact("wachtwoord_vergeten", [](Opdracht& op) {
        return wachtwoord_vergeten_opdracht(op.diensten.klok, slot_van(op), op.staat.pad, op.aanroeper, op.args);
    });
    r.poort_zetten(poort);
}

}  // namespace vz
