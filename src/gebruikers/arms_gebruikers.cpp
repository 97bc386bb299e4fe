/*
 * Connects opdracht names to the functions that do the work: an arm takes from the Opdracht the
 * clock, database path, caller and arguments its function needs, and returns that function's
 * answer unchanged. Arms whose work includes a slow step pass slot_van(op), which takes the state
 * lock anew for each database step; the others pass op.db(), or no database at all.
 * registreer_gebruikers declares the arms with their arguments, lock form and failure kinds, and
 * sets poort as the gate. The lock form has to fit the arm's body: Slotvorm::fase goes with
 * slot_van, Slotvorm::handler with op.db().
 */
#include "gebruikers/arms_gebruikers.h"

#include "gebruikers/aanmelding.h"
#include "gebruikers/herstel.h"

namespace vz {

namespace {

// Each step of an opdracht under the state lock, released between steps, so a password
// hash or a mail delivery never holds it.
OnderSlot slot_van(Opdracht& op) {
    // The returned function holds op by reference, so it may be used only while the arm runs. A
    // step f returns nothing: it leaves its result in variables its caller captured. The inner
    // lambda reports success whatever f found, so a failure returned here comes from vergrendeld
    // and not from a query in the step.
    return [&op](const std::function<void(Db&)>& f) -> Uitkomst<void> {
        return op.vergrendeld([&](Db& db) -> Uitkomst<void> {
            f(db);
            return gelukt();
        });
    };
}

Uitkomst<Json> arm_aanmelden(Opdracht& op) {
    return aanmelden(op.diensten.klok, slot_van(op), op.staat.pad, op.aanroeper, op.args);
}

Uitkomst<Json> arm_aanmelding(Opdracht& op) { return aanmelding_antwoord(op.db(), op.staat.pad, op.aanroeper); }

Uitkomst<Json> arm_afmelden(Opdracht& op) { return afmelden(op.db(), op.staat.pad, op.aanroeper); }

Uitkomst<Json> arm_wachtwoord_wijzigen(Opdracht& op) {
    return wachtwoord_wijzigen(op.diensten.klok, slot_van(op), op.staat.pad, op.aanroeper, op.args);
}

Uitkomst<Json> arm_wachtwoord_herstellen(Opdracht& op) {
    return wachtwoord_herstellen(op.diensten.klok, slot_van(op), op.staat.pad, op.aanroeper, op.args);
}

Uitkomst<Json> arm_wachtwoord_vergeten(Opdracht& op) {
    return wachtwoord_vergeten_opdracht(op.diensten.klok, slot_van(op), op.staat.pad, op.aanroeper, op.args);
}

Uitkomst<Json> arm_rechten_eis(Opdracht& op) { return rechten_eis(op.db(), op.staat.pad, op.aanroeper, op.args); }

Uitkomst<Json> arm_gebruikers(Opdracht& op) { return gebruikers_lijst(op.db()); }

Uitkomst<Json> arm_gebruiker_opslaan(Opdracht& op) {
    return gebruiker_opslaan(slot_van(op), op.staat.pad, op.aanroeper, op.args);
}

Uitkomst<Json> arm_gebruiker_verwijderen(Opdracht& op) {
    return gebruiker_verwijderen(op.db(), op.staat.pad, op.aanroeper, op.args);
}

Uitkomst<Json> arm_rol_opslaan(Opdracht& op) { return rol_opslaan(op.db(), op.staat.pad, op.aanroeper, op.args); }

Uitkomst<Json> arm_rol_verwijderen(Opdracht& op) { return rol_verwijderen(op.db(), op.staat.pad, op.aanroeper, op.args); }

// Works without the database, so it uses neither op.db() nor a slot and is registered with
// Slotvorm::geen. A change that makes it read the database has to change that form too.
Uitkomst<Json> arm_support_uitdaging(Opdracht& op) {
    return support_uitdaging(op.diensten.klok, op.staat.pad, op.aanroeper);
}

Uitkomst<Json> arm_support_aanmelden(Opdracht& op) {
    return support_aanmelden(op.diensten.klok, op.diensten.support_sleutel, op.db(), op.staat.pad, op.aanroeper,
                             op.args);
}

}  // namespace

void registreer_gebruikers(ArmRegister& r) {
    // The texts are read as "" when missing or not text, so none is refused by the frame.
    r.opdracht({.naam = "aanmelden",
                .args = {arg::tekst_optie("loginNaam"), arg::tekst_optie("wachtwoord")},
                .slot = Slotvorm::fase,
                .arm = arm_aanmelden});
    r.opdracht({.naam = "aanmelding", .slot = Slotvorm::handler, .arm = arm_aanmelding});
    r.opdracht({.naam = "afmelden", .slot = Slotvorm::handler, .arm = arm_afmelden});
    r.opdracht({.naam = "wachtwoord_wijzigen",
                .args = {arg::tekst_optie("oud"), arg::tekst_optie("nieuw")},
                .slot = Slotvorm::fase,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_wachtwoord_wijzigen});
    r.opdracht({.naam = "wachtwoord_herstellen",
                .args = {arg::tekst_optie("loginNaam"), arg::tekst_optie("code"), arg::tekst_optie("nieuw")},
                .slot = Slotvorm::fase,
                .arm = arm_wachtwoord_herstellen});
    // Mail delivery waits on the network between two steps of this opdracht, hence the fase form;
    // with the lock held throughout, other opdrachten that need it would wait for the mail server.
    r.opdracht({.naam = "wachtwoord_vergeten",
                .args = {arg::tekst_optie("loginNaam")},
                .slot = Slotvorm::fase,
                .fouten = {Foutsoort::buitendienst},
                .arm = arm_wachtwoord_vergeten});
    r.opdracht({.naam = "rechten_eis", .args = {arg::tekst_optie("wat")}, .slot = Slotvorm::handler, .arm = arm_rechten_eis});
    r.opdracht({.naam = "gebruikers", .slot = Slotvorm::handler, .arm = arm_gebruikers});
    // The record is the object `gebruiker` (or `rol`), whose members the handler reads.
    r.opdracht({.naam = "gebruiker_opslaan",
                .args = {arg::waarde_optie("gebruiker")},
                .slot = Slotvorm::fase,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_gebruiker_opslaan});
    // The save arms take a missing id as a new record, but a delete has nothing to fall back on,
    // so id is declared with arg::geheel and not with one of the optional forms.
    r.opdracht({.naam = "gebruiker_verwijderen",
                .args = {arg::geheel("id")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_gebruiker_verwijderen});
    r.opdracht({.naam = "rol_opslaan",
                .args = {arg::waarde_optie("rol")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_rol_opslaan});
    r.opdracht({.naam = "rol_verwijderen",
                .args = {arg::geheel("id")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_rol_verwijderen});
    r.opdracht({.naam = "support_uitdaging", .slot = Slotvorm::geen, .arm = arm_support_uitdaging});
    r.opdracht({.naam = "support_aanmelden",
                .args = {arg::tekst_optie("antwoord")},
                .slot = Slotvorm::handler,
                .arm = arm_support_aanmelden});
    r.poort_zetten(poort);
}

}  // namespace vz
