#include "betalingen/arms_betalingen.h"

#include "betalingen/betalingen.h"
#include "betalingen/herinneringen.h"
#include "betalingen/mollie.h"
#include "kern/argumenten.h"
#include "kern/sessies.h"
#include "kern/taal.h"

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
    auto u = mollie_opdracht(op.staat, op.diensten.limieten, op.diensten.sleutelbos, op.naam, op.args);
    if (!u) return fout(u.error());
    for (const auto& [handle, klant] : u->paren) {
        op.melden("factuur", handle);
        op.melden("klant", klant);
    }
    return std::move(u->antwoord);
}

Uitkomst<Json> arm_herinnering_brief(Opdracht& op) {
    auto handle = arg_geheel_getal(op.args, "cardsHandle");
    if (!handle) return fout(handle.error());
    if (auto naam = op.sessies().bewerkt_door_ander("factuur:" + std::to_string(*handle), op.aanroeper.sessie))
        return fout(tekst_format({"Deze factuur wordt nu bewerkt door {n}; versturen kan pas als die klaar is.",
                                  "This invoice is being edited by {n}; sending is possible once they are done.",
                                  "Diese Rechnung wird gerade von {n} bearbeitet; Senden ist erst möglich, wenn diese "
                                  "Person fertig ist."},
                                 {{"n", *naam}}));
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto stap = arg_geheel_getal(op.args, "stap");
        if (!stap) return fout(stap.error());
        return herinnering_brief(db, op.diensten, *handle, *stap);
    });
}

Uitkomst<Json> arm_herinnering_registreer(Opdracht& op) {
    auto handle = arg_geheel_getal(op.args, "cardsHandle");
    if (!handle) return fout(handle.error());
    bool via_email = false;
    if (op.args.is_object())
        if (auto v = op.args.find("viaEmail"); v != op.args.end()) via_email = *v == Json(true);
    auto a = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto stap = arg_geheel_getal(op.args, "stap");
        if (!stap) return fout(stap.error());
        auto uiterste = arg_tekst(op.args, "uiterste");
        if (!uiterste) return fout(uiterste.error());
        return herinnering_registreer(db, *handle, *stap, *uiterste, via_email, op.aanroeper.naam);
    });
    if (a) op.melden("factuur", *handle);
    return a;
}

}  // namespace

void registreer_betalingen(ArmRegister& r) {
    r.exact(
        "betaling_registreren", [](Opdracht& op) { return betaling_wijzigen(op, betaling_registreren); },
        {Wachtsoort::document});
    r.exact("betaling_verwijderen", [](Opdracht& op) { return betaling_wijzigen(op, betaling_verwijderen); });
    r.exact("betalingen", arm_betalingen);
    // With {aantal: true} only the number of due rows: the button's counter asks it at every
    // start, when the user's own first opdrachten come too. It reads every invoice of the file,
    // so it does that in parts and lets whoever waits for the database go between them.
    r.exact("herinneringen", [](Opdracht& op) -> Uitkomst<Json> {
        if (!(op.args.is_object() && op.args.value("aantal", Json(false)) == Json(true)))
            return op.vergrendeld(herinneringen);
        return herinneringen_aantal_in_delen(
            [&](const std::function<Uitkomst<void>(Db&)>& deel) { return op.na_anderen_vergrendeld(deel); });
    });
    r.exact("herinnering_schema", [](Opdracht& op) {
        return op.vergrendeld([](Db& db) -> Uitkomst<Json> { return schema_json(herinner_schema_lezen(db)); });
    });
    r.exact("herinnering_schema_opslaan",
            [](Opdracht& op) { return op.vergrendeld([&](Db& db) { return herinnering_schema_opslaan(db, op.args); }); });
    r.exact("herinnering_standaardteksten", [](Opdracht& op) { return op.vergrendeld(herinnering_standaardteksten); });
    r.exact("herinnering_brief", arm_herinnering_brief);
    r.exact("herinnering_registreer", arm_herinnering_registreer, {Wachtsoort::document});
    for (auto naam : {"mollie", "mollie_opslaan", "mollie_testen", "betaallinks", "betaallink_intrekken",
                      "mollie_bijwerken"})
        r.exact(naam, arm_mollie);
    r.exact("betaallink_maken", arm_mollie, {Wachtsoort::document});
}

}  // namespace vz
