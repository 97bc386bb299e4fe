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
    return melden(op, akkoordlink_maken(op.staat, op.geheel("cardsHandle")));
}

Uitkomst<Json> arm_offerteakkoord_bijwerken(Opdracht& op) {
    return melden(op, offerteakkoord_bijwerken(op.staat, op.sessies()));
}

}  // namespace

void registreer_offerteakkoord(ArmRegister& r) {
    r.opdracht({.naam = "akkoordlink_maken",
                .args = {arg::geheel("cardsHandle")},
                .slot = Slotvorm::fase,
                .meldingen = {"factuur", "klant"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::buitendienst},
                .arm = arm_akkoordlink_maken});
    r.opdracht({.naam = "offerteakkoord_bijwerken",
                .slot = Slotvorm::fase,
                .meldingen = {"factuur", "klant"},
                .fouten = {Foutsoort::buitendienst},
                .arm = arm_offerteakkoord_bijwerken});
}

}  // namespace vz
