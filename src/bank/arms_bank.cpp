#include "bank/arms_bank.h"

#include "bank/bank.h"
#include "kern/argumenten.h"
#include "kern/sessies.h"
#include "kern/taal.h"

namespace vz {

namespace {

constexpr Drietal UITGAVE_BEWERKT{"Deze uitgave wordt nu bewerkt door {a}. Probeer het straks opnieuw.",
                                  "This expense is being edited by {a}. Please try again later.",
                                  "Diese Ausgabe wird gerade von {a} bearbeitet. Bitte versuchen Sie es später erneut."};

// The bank group: the sub-dispatcher runs under the state lock; afterwards every changed
// invoice and its customer, every changed expense, then the bank itself are announced. Imports
// announce the bank only when they stored something new, and then as new.
Uitkomst<Json> arm_bank(Opdracht& op) {
    auto antwoord = op.vergrendeld([&](Db& db) { return bank_opdracht(db, op.diensten, op.naam, op.args); });
    if (!antwoord) return fout(antwoord.error());
    for (const auto& [handle, klant] : antwoord->documenten) {
        op.melden("factuur", handle);
        op.melden("klant", klant);
    }
    for (auto uitgave : antwoord->uitgaven) op.melden("uitgave", uitgave);

    std::int64_t id = arg_geheel_getal_optie(op.args, "id").value_or(0);
    if (id < 0) id = 0;
    if (op.naam == "bank_camt" || op.naam == "bank_opslaan") {
        auto n = antwoord->waarde.find("nieuw");
        if (n != antwoord->waarde.end() && n->is_number_integer() && n->get<std::int64_t>() > 0)
            op.melden("bank", id, true);
    } else if (op.naam == "bank_koppelen" || op.naam == "bank_ontkoppelen" || op.naam == "bank_negeren" ||
               op.naam == "bank_iban_negeren" || op.naam == "bank_koppelen_uitgave") {
        op.melden("bank", id);
    }
    return std::move(antwoord->waarde);
}

// Linking a debit to an expense waits while another session has that expense open.
Uitkomst<Json> arm_bank_koppelen_uitgave(Opdracht& op) {
    auto uitgave = arg_geheel_getal(op.args, "uitgaveId");
    if (!uitgave) return fout(uitgave.error());
    if (auto ander = op.sessies().bewerkt_door_ander(uitgave_sleutel(*uitgave), op.aanroeper.sessie))
        return fout(tekst_format(UITGAVE_BEWERKT, {{"a", *ander}}));
    return arm_bank(op);
}

}  // namespace

void registreer_bank(ArmRegister& r) {
    for (const char* naam : {"bank", "bank_opslaan", "bank_camt", "bank_facturen", "bank_uitgaven", "bank_koppelen",
                             "bank_ontkoppelen", "bank_negeren", "bank_iban_negeren", "bank_uitgave_voorstel"})
        r.exact(naam, arm_bank);
    r.exact("bank_koppelen_uitgave", arm_bank_koppelen_uitgave);
}

}  // namespace vz
