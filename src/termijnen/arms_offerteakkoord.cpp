#include "termijnen/arms_offerteakkoord.h"

#include "kern/argumenten.h"
#include "termijnen/offerteakkoord.h"

namespace vz {

namespace {

// These handlers take the state lock themselves, never across a request to the service;
// each quote they changed is announced to the lists and the customer.
Uitkomst<Json> melden(Opdracht& op, Uitkomst<AkkoordAntwoord> a) {
    if (!a) return fout(a.error());
    for (const auto& g : a->gewijzigd) {
        op.melden("factuur", g.cards_handle);
        op.melden("klant", g.klant_id);
    }
    return std::move(a->antwoord);
}

Uitkomst<Json> arm_akkoordlink_maken(Opdracht& op) {
    auto handle = arg_geheel_getal(op.args, "cardsHandle");
    if (!handle) return fout(handle.error());
    return melden(op, akkoordlink_maken(op.staat, *handle));
}

Uitkomst<Json> arm_offerteakkoord_bijwerken(Opdracht& op) {
    return melden(op, offerteakkoord_bijwerken(op.staat, op.sessies()));
}

}  // namespace

void registreer_offerteakkoord(ArmRegister& r) {
    r.exact("akkoordlink_maken", arm_akkoordlink_maken);
    r.exact("offerteakkoord_bijwerken", arm_offerteakkoord_bijwerken);
}

}  // namespace vz
