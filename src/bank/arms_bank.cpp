#include "bank/arms_bank.h"

#include "bank/bank.h"
#include "kern/argumenten.h"

namespace vz {

namespace {

// The bank group: the sub-dispatcher runs under the state lock; afterwards every changed
// invoice and its customer, every changed expense, then the bank itself are announced. Imports
// announce the bank only when they stored something new, and then as new.
Uitkomst<Json> arm_bank(Opdracht& op) {
    auto antwoord = op.vergrendeld([&](Db& db) { return bank_opdracht(db, op.naam, op.args); });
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

}  // namespace

void registreer_bank(ArmRegister& r) {
    r.exact("bank_opslaan", arm_bank);
    r.exact("bank_camt", arm_bank);
}

}  // namespace vz
