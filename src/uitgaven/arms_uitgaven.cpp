/*
 * Connects the expense and cost centre opdrachten to the functions that do the work, and adds
 * locking and change notices around them. Opening an expense for editing takes an edit lock in the
 * sessions before the database is read; saving and deleting go through wijzigend, which checks
 * that lock, runs the handler under the state lock, then releases and notifies. The remaining arms
 * pass their arguments straight on. registreer_uitgaven ties each name to its arm, and
 * bank_uitgavediensten lends three functions to the bank side.
 */
#include "uitgaven/arms_uitgaven.h"

#include "bank/uitgavediensten.h"
#include "kern/argumenten.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "uitgaven/btwregel.h"
#include "uitgaven/inkoopfactuur.h"
#include "uitgaven/inkoopvoorstel.h"
#include "uitgaven/kostenplaatsen.h"
#include "uitgaven/peppolinbox.h"
#include "uitgaven/uitgaven.h"

namespace vz {

namespace {

constexpr Drietal LABEL{"Deze uitgave", "This expense", "Diese Ausgabe"};
constexpr Drietal BEWERKT{"Deze uitgave wordt nu bewerkt door {a}. Probeer het straks opnieuw.",
                          "This expense is being edited by {a}. Please try again later.",
                          "Diese Ausgabe wird gerade von {a} bearbeitet. Bitte versuchen Sie es später erneut."};

// The key under which the edit lock is taken, checked and released, "uitgave:12" for id 12. These
// steps find each other only while they build it here.
std::string slot(std::int64_t id) { return "uitgave:" + std::to_string(id); }

Uitkomst<Json> arm_uitgave(Opdracht& op) {
    const auto id = op.geheel_optie("id");
    // A new expense has no id yet, so there is nothing to lock, even when `bewerken` is set.
    const bool nemen = id && op.waar("bewerken");
    if (nemen)
        if (auto r = op.sessies().bewerkslot_nemen(slot(*id), tekst(LABEL), op.aanroeper); !r) return fout(r.error());
    auto form = op.vergrendeld([&](Db& db) { return uitgave_formulier(db, id); });
    // Without a form the caller has nothing to edit or close, so a lock left behind would keep
    // others out.
    if (!form && nemen) op.sessies().bewerkslot_vrijgeven(slot(*id), op.aanroeper.sessie);
    return form;
}

// Touches the sessions and not the database, which is why it is registered without a state lock.
Uitkomst<Json> arm_uitgave_sluit(Opdracht& op) {
    op.sessies().bewerkslot_vrijgeven(slot(op.geheel("id")), op.aanroeper.sessie);
    return Json();
}

// Save and delete: refused while another session edits the expense; afterwards the caller's
// own lock goes and the lists hear of the change.
template <class F>
Arm wijzigend(F handler) {
    // The order matters: the foreign lock is checked before anything is written, and the caller's
    // own lock goes after the handler succeeded. A failed save returns early and keeps that lock,
    // so the user can correct the input and try again.
    return [handler](Opdracht& op) -> Uitkomst<Json> {
        if (auto id = op.geheel_optie("id"))
            if (auto ander = op.sessies().bewerkt_door_ander(slot(*id), op.aanroeper.sessie))
                return fout(tekst_format(BEWERKT, {{"a", *ander}}));
        auto antwoord = op.vergrendeld([&](Db& db) { return handler(op, db); });
        if (!antwoord) return antwoord;
        auto id = arg_geheel_getal_optie(*antwoord, "id");
        // A missing or negative id in the reply becomes 0, the value the cost centre arms also
        // send when no single expense is meant.
        const std::int64_t uitgave = id && *id >= 0 ? *id : 0;
        // contains comes first because indexing a missing key on this non-const JSON object would
        // add a null entry to the reply.
        const bool nieuw = antwoord->contains("nieuw") && (*antwoord)["nieuw"] == true;
        op.sessies().bewerkslot_vrijgeven(slot(uitgave), op.aanroeper.sessie);
        op.melden("uitgave", uitgave, nieuw);
        return antwoord;
    };
}

// A save that made the proposed new supplier wrote a customer too: the customer lists hear of
// it as of any new customer.
Uitkomst<Json> opslaan(Opdracht& op, Db& db) {
    const auto gekozen = op.geheel_optie("klantId");
    // A chosen customer wins over a proposed one: klantId 7 gives false even with `nieuweRelatie`
    // present, while klantId 0 or none with that object gives true.
    const bool leverancier = !(gekozen && *gekozen > 0) && op.waarde("nieuweRelatie").is_object();
    // The expense's fields are the module's to read.
    auto a = uitgave_opslaan(db, op.args, op.aanroeper.naam);
    if (!a || !leverancier) return a;
    if (auto id = arg_geheel_getal_optie(*a, "id")) {
        // The customer's id is read back from the saved row. If this read fails, just the notice
        // is skipped; the expense is already saved and its answer must still reach the caller.
        auto s = db.prepare("SELECT KlantID FROM uitgaven WHERE ID = ?1");
        if (s) {
            s->bind(1, *id);
            if (auto r = s->stap(); r && *r && !s->is_null(0)) op.melden("klant", s->geheel(0), true);
        }
    }
    return a;
}

Uitkomst<Json> verwijderen(Opdracht& op, Db& db) {
    // A missing id is passed on as 0, leaving the answer to uitgave_verwijderen.
    return uitgave_verwijderen(db, op.geheel_optie("id").value_or(0));
}

Uitkomst<Json> arm_uitgavebijlage(Opdracht& op) {
    return uitgavebijlage(op.db(), op.geheel("id"));
}

Uitkomst<Json> arm_uitgaven(Opdracht& op) {
    // The list's filters are the module's to read.
    const auto eerste = op.geheel_optie("eerste");
    // With `eerste` the arguments go along as filters; without it the list is asked for with no
    // filters at all.
    return eerste ? uitgaven_eerste(op.db(), *eerste, op.args) : uitgaven_lijst(op.db());
}

Uitkomst<Json> arm_kostenplaatsen(Opdracht& op) {
    return kostenplaatsen(op.db());
}

Uitkomst<Json> arm_kostenplaats_opslaan(Opdracht& op) {
    auto a = kostenplaats_opslaan(op.db(), op.args);
    // Sent on success only, with 0 because the change concerns a cost centre rather than one
    // expense.
    if (a) op.melden("uitgave", 0);
    return a;
}

Uitkomst<Json> arm_kostenplaats_verwijderen(Opdracht& op) {
    auto a = kostenplaats_verwijderen(op.db(), op.geheel("id"), op.geheel_optie("naar"));
    if (a) op.melden("uitgave", 0);
    return a;
}

Uitkomst<Json> arm_peppolinbox(Opdracht& op) {
    return peppolinbox_lijst(op.db());
}

Uitkomst<Json> arm_peppolinbox_boek(Opdracht& op) {
    return peppolinbox_boek(op.db(), op.geheel("id"));
}

// What the bank's expense opdrachten use of this module (linking a debit, proposing an
// expense for one).
}  // namespace

// The three functions are given by position, so their order must match the members of
// UitgaveDiensten. The VAT category is left empty because the price search does not read it: 21 %,
// 10.00 and 2.10 give 10.00 at the first try.
std::shared_ptr<const UitgaveDiensten> bank_uitgavediensten() {
    return std::make_shared<const UitgaveDiensten>(UitgaveDiensten{
        [](Db& db, std::int64_t uitgave) { return peppolinbox_koppelen(db, std::nullopt, uitgave, 0, true); },
        [](Db& db) { return uitgave_formulier(db, std::nullopt); },
        [](double pct, double excl, double btw) { return prijs_excl_uit_btwregel(BtwRegel{"", pct, excl, btw}); },
    });
}

// The slot form has to fit the arm: those under `handler` use op.db() directly, while those under
// `fase` enter the state lock themselves through op.vergrendeld, leaving room for session work
// before and after it.
void registreer_uitgaven(ArmRegister& r) {
    using S = Slotvorm;
    r.opdracht({.naam = "uitgaven", .args = {arg::geheel_optie("eerste")}, .slot = S::handler, .arm = arm_uitgaven});
    // The edit lock comes before the state lock.
    r.opdracht({.naam = "uitgave", .args = {arg::geheel_optie("id"), arg::vlag("bewerken")}, .slot = S::fase,
                .arm = arm_uitgave});
    // "klant" is declared beside "uitgave" because opslaan can also report a new supplier.
    r.opdracht({.naam = "uitgave_opslaan",
                .args = {arg::geheel_optie("id"), arg::geheel_optie("klantId"), arg::object_optie("nieuweRelatie")},
                .slot = S::fase,
                .meldingen = {"uitgave", "klant"},
                .arm = wijzigend(opslaan)});
    r.opdracht({.naam = "uitgave_verwijderen", .args = {arg::geheel_optie("id")}, .slot = S::fase,
                .meldingen = {"uitgave"}, .arm = wijzigend(verwijderen)});
    r.opdracht({.naam = "uitgave_sluit", .args = {arg::geheel("id")}, .slot = S::geen, .arm = arm_uitgave_sluit});
    r.opdracht({.naam = "uitgavebijlage", .args = {arg::geheel("id")}, .slot = S::handler, .arm = arm_uitgavebijlage});
    r.opdracht({.naam = "kostenplaatsen", .slot = S::handler, .tabellen = {"projectonderdelen"},
                .arm = arm_kostenplaatsen});
    r.opdracht({.naam = "kostenplaats_opslaan", .slot = S::handler, .meldingen = {"uitgave"},
                .arm = arm_kostenplaats_opslaan});
    r.opdracht({.naam = "kostenplaats_verwijderen", .args = {arg::geheel("id"), arg::geheel_optie("naar")},
                .slot = S::handler, .tabellen = {"projectonderdelen"}, .meldingen = {"uitgave"},
                .arm = arm_kostenplaats_verwijderen});
    r.opdracht({.naam = "peppolinbox", .slot = S::handler, .arm = arm_peppolinbox});
    r.opdracht({.naam = "peppolinbox_boek", .args = {arg::geheel("id")}, .slot = S::handler,
                .arm = arm_peppolinbox_boek});
}

}  // namespace vz
