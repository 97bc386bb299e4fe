/*
 * Connects the opdrachten for payments, reminders and Mollie payment links to the functions that
 * do the work. registreer_betalingen declares each one with its arguments, lock form,
 * announcements and errors, and the arms above it check what the declaration leaves open, call the
 * module and announce what changed. Arms declared with Slotvorm::handler use op.db() directly.
 * Those with Slotvorm::fase lock each database step themselves or pass op.staat on, so they need
 * not hold the database throughout.
 */
#include "betalingen/arms_betalingen.h"

#include "betalingen/betalingen.h"
#include "betalingen/herinneringen.h"
#include "betalingen/mollie.h"
#include "kern/argumenten.h"
#include "kern/sessies.h"
#include "kern/taal.h"

namespace vz {

namespace {

// Each language needs the {n}, which arm_herinnering_brief fills with the name of the session's
// user.
constexpr Drietal FACTUUR_BEWERKT{"Deze factuur wordt nu bewerkt door {n}; versturen kan pas als die klaar is.",
                                  "This invoice is being edited by {n}; sending is possible once they are done.",
                                  "Diese Rechnung wird gerade von {n} bearbeitet; Senden ist erst möglich, wenn diese "
                                  "Person fertig ist."};

// Registering and deleting hand the arguments over unchanged; after success the invoice and
// its customer are announced (the customer from the answer, 0 when it names none).
template <Uitkomst<Json> (*H)(Db&, const Json&)>
Uitkomst<Json> betaling_wijzigen(Opdracht& op) {
    // H is a template argument, so each instance is a plain function that fits .arm without a
    // wrapper. A failure returns before the announcements, so other windows are not told of a
    // change that did not happen.
    auto antwoord = H(op.db(), op.args);
    if (!antwoord) return antwoord;
    std::int64_t klant = 0;
    // The customer is looked up as factuur.klantId in the answer. Each step is tested, because a
    // missing member or another type must leave the 0 and not throw after the payment has already
    // been changed.
    if (auto f = antwoord->find("factuur"); f != antwoord->end() && f->is_object())
        if (auto k = f->find("klantId"); k != f->end() && k->is_number_integer()) klant = k->get<std::int64_t>();
    op.melden("factuur", op.geheel("cardsHandle"));
    op.melden("klant", klant);
    return antwoord;
}

Uitkomst<Json> arm_betalingen(Opdracht& op) { return betalingen(op.db(), op.geheel("cardsHandle")); }

// The Mollie opdrachten take no lock here: the module takes the state lock for each database
// step and never while it waits for Mollie. Each invoice whose links changed is announced with
// its customer.
Uitkomst<Json> mollie_melden(Opdracht& op, Uitkomst<MollieUitkomst> u) {
    // On an error nothing is announced. Otherwise each pair gives two announcements, so two
    // changed invoices of one customer announce that customer twice.
    if (!u) return fout(u.error());
    for (const auto& [handle, klant] : u->paren) {
        op.melden("factuur", handle);
        op.melden("klant", klant);
    }
    // u is this function's own copy, so its answer can be moved out; the loop over the pairs has
    // to be finished with it first.
    return std::move(u->antwoord);
}

// The invoice's number as the link opdrachten read it: only a whole JSON number counts.
Uitkomst<std::int64_t> link_factuur(const Opdracht& op) {
    auto handle = op.geheel_optie("cardsHandle");
    if (!handle) return fout(ontbreekt("cardsHandle"));
    return *handle;
}

Uitkomst<Json> arm_mollie(Opdracht& op) {
    return mollie_instellingen(op.staat, op.diensten.sleutelbos);
}

Uitkomst<Json> arm_mollie_opslaan(Opdracht& op) {
    return mollie_opslaan(op.staat, op.args, op.diensten.limieten, op.diensten.sleutelbos);
}

Uitkomst<Json> arm_mollie_testen(Opdracht& op) { return mollie_testen(op.staat, op.diensten.limieten, op.diensten.sleutelbos); }

Uitkomst<Json> arm_mollie_bijwerken(Opdracht& op) {
    // Optional, but a value given must be an invoice's number: never "all" by mistake.
    auto handle = op.geheel_optie("cardsHandle");
    // geheel_optie gives nothing both for a value left out and for one that is no whole number;
    // the raw value tells them apart. Left out or null goes on without an invoice, while 3.5 is
    // refused.
    if (!handle && !op.waarde("cardsHandle").is_null()) return fout(ontbreekt("cardsHandle"));
    return mollie_melden(op, mollie_bijwerken(op.staat, handle, op.waar("stil"), op.diensten.limieten,
                                              op.diensten.sleutelbos));
}

Uitkomst<Json> arm_betaallinks(Opdracht& op) {
    auto handle = link_factuur(op);
    if (!handle) return fout(handle.error());
    // Only reads the database and needs no answer from Mollie, so one lock around the whole call
    // will do.
    return op.vergrendeld([&](Db& db) { return betaallinks_antwoord(db, *handle); });
}

Uitkomst<Json> arm_betaallink_maken(Opdracht& op) {
    auto handle = link_factuur(op);
    if (!handle) return fout(handle.error());
    // The lock is not taken around this call: the module waits for Mollie inside it, and holding
    // the database meanwhile would stop the other opdrachten.
    return mollie_melden(op, betaallink_maken(op.staat, *handle, op.waar("stil"), op.waar("nieuw"),
                                              op.diensten.limieten, op.diensten.sleutelbos));
}

Uitkomst<Json> arm_betaallink_intrekken(Opdracht& op) {
    auto handle = link_factuur(op);
    if (!handle) return fout(handle.error());
    // The declaration has this argument as optional, so the refusal comes from here, before
    // anything is sent to Mollie.
    auto id = op.geheel_optie("id");
    if (!id) return fout(ontbreekt("id"));
    return mollie_melden(op, betaallink_intrekken(op.staat, *handle, *id, op.diensten.limieten, op.diensten.sleutelbos));
}

// The letter is not made while another session edits the invoice.
Uitkomst<Json> arm_herinnering_brief(Opdracht& op) {
    const std::int64_t handle = op.geheel("cardsHandle");
    // The caller's own session does not count, so a user can make the letter with the invoice open
    // in the same session. The key must be spelled exactly as the editing session claims it,
    // "factuur:" and the number. This is asked before the database lock is taken.
    if (auto naam = op.sessies().bewerkt_door_ander("factuur:" + std::to_string(handle), op.aanroeper.sessie))
        return fout(tekst_format(FACTUUR_BEWERKT, {{"n", *naam}}), Foutsoort::conflict);
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        // Only a JSON number passes; the text "1" is refused as missing. Coming after the editing
        // check, it lets a conflict be reported first.
        if (!op.waarde("stap").is_number()) return fout(ontbreekt("stap"));
        return herinnering_brief(db, op.diensten, handle, op.geheel("stap"));
    });
}

Uitkomst<Json> arm_herinnering_registreer(Opdracht& op) {
    const std::int64_t handle = op.geheel("cardsHandle");
    // The caller's name goes along with the registration. Only the invoice is announced
    // afterwards, which matches the single entry in this opdracht's .meldingen.
    auto a = herinnering_registreer(op.db(), handle, op.geheel("stap"), op.tekst("uiterste"), op.waar("viaEmail"),
                                    op.aanroeper.naam);
    if (a) op.melden("factuur", handle);
    return a;
}

// With {aantal: true} only the number of due rows: the button's counter asks it at every
// start, when the user's own first opdrachten come too. It reads every invoice of the file,
// so it does that in parts and lets whoever waits for the database go between them.
Uitkomst<Json> arm_herinneringen(Opdracht& op) {
    // The full list is read under one lock, so its rows belong to one moment.
    if (!op.waar("aantal")) return op.vergrendeld(herinneringen);
    // Each part takes the lock anew, after those already waiting. Invoices may change between two
    // parts, so the number suits a counter but not a decision that needs an exact state.
    return herinneringen_aantal_in_delen(
        [&](const std::function<Uitkomst<void>(Db&)>& deel) { return op.na_anderen_vergrendeld(deel); });
}

}  // namespace

// Each declaration has to stay in step with its arm: .meldingen names the kinds the arm announces,
// and .sleutelbos is set for the arms that pass op.diensten.sleutelbos on. An arm that starts to
// use either needs its declaration changed too.
void registreer_betalingen(ArmRegister& r) {
    // Date, amount and method are taken as raw values; the arm hands op.args over whole, so
    // judging them is left to betaling_registreren.
    const std::vector<Argument> betaling{arg::geheel("cardsHandle"), arg::waarde_optie("datum"),
                                         arg::waarde_optie("bedrag"), arg::waarde_optie("via")};
    r.opdracht({.naam = "betaling_registreren",
                .args = betaling,
                .slot = Slotvorm::handler,
                .wachten = {Wachtsoort::document},
                .meldingen = {"factuur", "klant"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = betaling_wijzigen<betaling_registreren>});
    r.opdracht({.naam = "betaling_verwijderen",
                .args = {arg::geheel("cardsHandle"), arg::geheel("id")},
                .slot = Slotvorm::handler,
                .meldingen = {"factuur", "klant"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = betaling_wijzigen<betaling_verwijderen>});
    r.opdracht({.naam = "betalingen",
                .args = {arg::geheel("cardsHandle")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_betalingen});
    // Declared as a phase because the counting form has to let go of the database between its
    // parts, which one lock around the whole arm would prevent.
    r.opdracht({.naam = "herinneringen", .args = {arg::vlag("aantal")}, .slot = Slotvorm::fase, .arm = arm_herinneringen});
    r.opdracht({.naam = "herinnering_schema",
                .slot = Slotvorm::handler,
                .arm = [](Opdracht& op) -> Uitkomst<Json> { return herinnering_schema(op.db()); }});
    r.opdracht({.naam = "herinnering_schema_opslaan",
                .args = {arg::waarde_optie("dagenNaVerval"), arg::waarde_optie("herinnering"),
                         arg::waarde_optie("aanmaning"), arg::waarde_optie("ingebreke"), arg::tekst_optie("versie")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::conflict},
                .arm = [](Opdracht& op) { return herinnering_schema_opslaan(op.db(), op.args); }});
    r.opdracht({.naam = "herinnering_standaardteksten",
                .slot = Slotvorm::handler,
                .arm = [](Opdracht& op) { return herinnering_standaardteksten(op.db()); }});
    // "stap" is optional only in the declaration; the arm itself refuses a call without it.
    r.opdracht({.naam = "herinnering_brief",
                .args = {arg::geheel("cardsHandle"), arg::geheel_optie("stap")},
                .slot = Slotvorm::fase,
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_herinnering_brief});
    r.opdracht({.naam = "herinnering_registreer",
                .args = {arg::geheel("cardsHandle"), arg::vlag("viaEmail"), arg::geheel("stap"), arg::tekst("uiterste")},
                .slot = Slotvorm::handler,
                .wachten = {Wachtsoort::document},
                .meldingen = {"factuur"},
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_herinnering_registreer});
    // Shared by the three opdrachten that work on the links of invoices: each can miss its invoice
    // or fail at the outside service.
    const std::vector<Foutsoort> mollie_fouten{Foutsoort::niet_gevonden, Foutsoort::buitendienst};
    r.opdracht({.naam = "mollie", .slot = Slotvorm::fase, .sleutelbos = true, .arm = arm_mollie});
    r.opdracht({.naam = "mollie_opslaan",
                .args = {arg::waarde_optie("sleutel"), arg::waarde_optie("vanaf"), arg::waarde_optie("actief"),
                         arg::waarde_optie("qr")},
                .slot = Slotvorm::fase,
                .fouten = {Foutsoort::buitendienst},
                .sleutelbos = true,
                .arm = arm_mollie_opslaan});
    r.opdracht({.naam = "mollie_testen",
                .slot = Slotvorm::fase,
                .fouten = {Foutsoort::buitendienst},
                .sleutelbos = true,
                .arm = arm_mollie_testen});
    // "cardsHandle" is declared as a raw value so that a wrong type reaches the arm, which refuses
    // it instead of treating it as left out.
    r.opdracht({.naam = "mollie_bijwerken",
                .args = {arg::waarde_optie("cardsHandle"), arg::vlag("stil")},
                .slot = Slotvorm::fase,
                .meldingen = {"factuur", "klant"},
                .fouten = mollie_fouten,
                .sleutelbos = true,
                .arm = arm_mollie_bijwerken});
    // Has no announcements and no key store: it only shows what the database holds on the links.
    r.opdracht({.naam = "betaallinks",
                .args = {arg::geheel("cardsHandle")},
                .slot = Slotvorm::fase,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_betaallinks});
    r.opdracht({.naam = "betaallink_maken",
                .args = {arg::geheel("cardsHandle"), arg::vlag("stil"), arg::vlag("nieuw")},
                .slot = Slotvorm::fase,
                .wachten = {Wachtsoort::document},
                .meldingen = {"factuur", "klant"},
                .fouten = mollie_fouten,
                .sleutelbos = true,
                .arm = arm_betaallink_maken});
    // Both numbers are needed to withdraw a link, the invoice and the link's own id, though only
    // the first is declared as required.
    r.opdracht({.naam = "betaallink_intrekken",
                .args = {arg::geheel("cardsHandle"), arg::geheel_optie("id")},
                .slot = Slotvorm::fase,
                .meldingen = {"factuur", "klant"},
                .fouten = mollie_fouten,
                .sleutelbos = true,
                .arm = arm_betaallink_intrekken});
}

}  // namespace vz
