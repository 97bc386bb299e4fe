#include "betalingen/arms_betalingen.h"

#include "betalingen/betalingen.h"
#include "betalingen/mollie.h"
#include "kern/argumenten.h"

namespace vz {

namespace {

// Registering and deleting hand the arguments over unchanged; after success the invoice and
// its customer are announced (the customer from the answer, 0 when it names none).
Uitkomst<Json> betaling_wijzigen(Opdracht& op, Uitkomst<Json> (*handler)(Db&, const Json&)) {
    auto antwoord = op.vergrendeld([&](Db& db) { return handler(db, op.args); });
    if (!antwoord) return antwoord;
    auto handle = arg_geheel_getal(op.args, "cardsHandle");
    if (!handle) return fout(handle.error());
    std::int64_t klant = 0;
    if (auto f = antwoord->find("factuur"); f != antwoord->end() && f->is_object())
        if (auto k = f->find("klantId"); k != f->end() && k->is_number_integer()) klant = k->get<std::int64_t>();
    op.melden("factuur", *handle);
    op.melden("klant", klant);
    return antwoord;
}

Uitkomst<Json> arm_betalingen(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto handle = arg_geheel_getal(op.args, "cardsHandle");
        if (!handle) return fout(handle.error());
        return betalingen(db, *handle);
    });
}

// The seven Mollie opdrachten take no lock here: the module takes the state lock for each
// database step and never while it waits for Mollie.
Uitkomst<Json> arm_mollie(Opdracht& op) {
    auto u = mollie_opdracht(op.staat, op.naam, op.args);
    if (!u) return fout(u.error());
    for (const auto& [handle, klant] : u->paren) {
        op.melden("factuur", handle);
        op.melden("klant", klant);
    }
    return std::move(u->antwoord);
}

}  // namespace

void registreer_betalingen(ArmRegister& r) {
    r.exact("betaling_registreren", [](Opdracht& op) { return betaling_wijzigen(op, betaling_registreren); });
    r.exact("betaling_verwijderen", [](Opdracht& op) { return betaling_wijzigen(op, betaling_verwijderen); });
    r.exact("betalingen", arm_betalingen);
    for (auto naam : {"mollie", "mollie_opslaan", "mollie_testen", "betaallinks", "betaallink_maken",
                      "betaallink_intrekken", "mollie_bijwerken"})
        r.exact(naam, arm_mollie);
}

}  // namespace vz
