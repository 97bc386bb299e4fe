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

std::string slot(std::int64_t id) { return "uitgave:" + std::to_string(id); }

Uitkomst<Json> arm_uitgave(Opdracht& op) {
    const auto id = arg_geheel_getal_optie(op.args, "id");
    const bool bewerken = op.args.is_object() && op.args.contains("bewerken") && op.args["bewerken"] == true;
    const bool nemen = id && bewerken;
    if (nemen)
        if (auto r = op.sessies().bewerkslot_nemen(slot(*id), tekst(LABEL), op.aanroeper); !r) return fout(r.error());
    auto form = op.vergrendeld([&](Db& db) { return uitgave_formulier(db, id); });
    if (!form && nemen) op.sessies().bewerkslot_vrijgeven(slot(*id), op.aanroeper.sessie);
    return form;
}

Uitkomst<Json> arm_uitgave_sluit(Opdracht& op) {
    auto id = arg_geheel_getal(op.args, "id");
    if (!id) return fout(id.error());
    op.sessies().bewerkslot_vrijgeven(slot(*id), op.aanroeper.sessie);
    return Json();
}

// Save and delete: refused while another session edits the expense; afterwards the caller's
// own lock goes and the lists hear of the change.
template <class F>
Arm wijzigend(F handler) {
    return [handler](Opdracht& op) -> Uitkomst<Json> {
        if (auto id = arg_geheel_getal_optie(op.args, "id"))
            if (auto ander = op.sessies().bewerkt_door_ander(slot(*id), op.aanroeper.sessie))
                return fout(tekst_format(BEWERKT, {{"a", *ander}}));
        auto antwoord = op.vergrendeld([&](Db& db) { return handler(op, db); });
        if (!antwoord) return antwoord;
        auto id = arg_geheel_getal_optie(*antwoord, "id");
        const std::int64_t uitgave = id && *id >= 0 ? *id : 0;
        const bool nieuw = antwoord->contains("nieuw") && (*antwoord)["nieuw"] == true;
        op.sessies().bewerkslot_vrijgeven(slot(uitgave), op.aanroeper.sessie);
        op.melden("uitgave", uitgave, nieuw);
        return antwoord;
    };
}

// A save that made the proposed new supplier wrote a customer too: the customer lists hear of
// it as of any new customer.
Uitkomst<Json> opslaan(Opdracht& op, Db& db) {
    const auto gekozen = arg_geheel_getal_optie(op.args, "klantId");
    const bool leverancier = !(gekozen && *gekozen > 0) && op.args.is_object() && op.args.contains("nieuweRelatie") &&
                             op.args["nieuweRelatie"].is_object();
    auto a = uitgave_opslaan(db, op.args, op.aanroeper.naam);
    if (!a || !leverancier) return a;
    if (auto id = arg_geheel_getal_optie(*a, "id")) {
        auto s = db.prepare("SELECT KlantID FROM uitgaven WHERE ID = ?1");
        if (s) {
            s->bind(1, *id);
            if (auto r = s->stap(); r && *r && !s->is_null(0)) op.melden("klant", s->geheel(0), true);
        }
    }
    return a;
}

Uitkomst<Json> verwijderen(Opdracht& op, Db& db) {
    return uitgave_verwijderen(db, arg_geheel_getal_optie(op.args, "id").value_or(0));
}

Uitkomst<Json> arm_uitgavebijlage(Opdracht& op) {
    auto id = arg_geheel_getal(op.args, "id");
    if (!id) return fout(id.error());
    return op.vergrendeld([&](Db& db) { return uitgavebijlage(db, *id); });
}

Uitkomst<Json> arm_uitgaven(Opdracht& op) {
    const auto eerste = arg_geheel_getal_optie(op.args, "eerste");
    return op.vergrendeld([&](Db& db) { return eerste ? uitgaven_eerste(db, *eerste, op.args) : uitgaven_lijst(db); });
}

Uitkomst<Json> arm_kostenplaatsen(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return kostenplaatsen(db); });
}

Uitkomst<Json> arm_kostenplaats_opslaan(Opdracht& op) {
    auto a = op.vergrendeld([&](Db& db) { return kostenplaats_opslaan(db, op.args); });
    if (a) op.melden("uitgave", 0);
    return a;
}

Uitkomst<Json> arm_kostenplaats_verwijderen(Opdracht& op) {
    auto id = arg_geheel_getal(op.args, "id");
    if (!id) return fout(id.error());
    const auto naar = arg_geheel_getal_optie(op.args, "naar");
    auto a = op.vergrendeld([&](Db& db) { return kostenplaats_verwijderen(db, *id, naar); });
    if (a) op.melden("uitgave", 0);
    return a;
}

Uitkomst<Json> arm_peppolinbox(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return peppolinbox_lijst(db); });
}

Uitkomst<Json> arm_peppolinbox_boek(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto id = arg_geheel_getal(op.args, "id");
        if (!id) return fout(id.error());
        return peppolinbox_boek(db, *id);
    });
}

// What the bank's expense opdrachten use of this module (linking a debit, proposing an
// expense for one).
}  // namespace

std::shared_ptr<const UitgaveDiensten> bank_uitgavediensten() {
    return std::make_shared<const UitgaveDiensten>(UitgaveDiensten{
        [](Db& db, std::int64_t uitgave) { return peppolinbox_koppelen(db, std::nullopt, uitgave, 0, true); },
        [](Db& db) { return uitgave_formulier(db, std::nullopt); },
        [](double pct, double excl, double btw) { return prijs_excl_uit_btwregel(BtwRegel{"", pct, excl, btw}); },
    });
}

void registreer_uitgaven(ArmRegister& r) {
    r.exact("uitgaven", arm_uitgaven);
    r.exact("uitgave", arm_uitgave);
    r.exact("uitgave_opslaan", wijzigend(opslaan));
    r.exact("uitgave_verwijderen", wijzigend(verwijderen));
    r.exact("uitgave_sluit", arm_uitgave_sluit);
    r.exact("uitgavebijlage", arm_uitgavebijlage);
    r.exact("kostenplaatsen", arm_kostenplaatsen);
    r.exact("kostenplaats_opslaan", arm_kostenplaats_opslaan);
    r.exact("kostenplaats_verwijderen", arm_kostenplaats_verwijderen);
    r.exact("peppolinbox", arm_peppolinbox);
    r.exact("peppolinbox_boek", arm_peppolinbox_boek);
}

}  // namespace vz
