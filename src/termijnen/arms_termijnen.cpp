#include "termijnen/arms_termijnen.h"

#include "kern/argumenten.h"
#include "termijnen/planning_arms.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "termijnen/planning_overzicht.h"
#include "termijnen/termijnfactuur.h"
#include "termijnen/termijnen_opslaan.h"
#include "termijnen/termijnen_overzicht.h"
#include "verkoop/factuur.h"
#include "verkoop/factuur_wissen.h"

namespace vz {

namespace {

constexpr Drietal BASISFACTUUR{
    "Dit is de basisfactuur van een planning, geen echte factuur. Maak de factuur in Ingepland; die kun je "
    "versturen.",
    "This is the base invoice of a schedule, not a real invoice. Create the invoice in Scheduled; that one you "
    "can send.",
    "Dies ist die Basisrechnung einer Planung, keine echte Rechnung. Erstellen Sie die Rechnung unter Geplant; "
    "diese können Sie versenden.",
};

// The read arms lock the state for their one handler call and publish nothing.
Uitkomst<Json> arm_planningen(Opdracht& op) { return planningen(op.db()); }

Uitkomst<Json> arm_planning(Opdracht& op) { return planning_detail(op.db(), op.geheel("planningId")); }

// With {aantal: true} only the figures {perioden, planningen, vandaag}: the question at start
// shows only how many periods are due, and a schedule far behind has thousands of rows to send;
// nor are the base invoices read for it. That question is asked by nobody waiting for it, so it
// reads after those already waiting for the database.
Uitkomst<Json> arm_planning_aan_de_beurt(Opdracht& op) {
    const bool rijen = !op.waar("aantal");
    auto lezen = [rijen](Db& db) { return planning_beurten_lezen(db, rijen); };
    auto gelezen = rijen ? op.vergrendeld(lezen) : op.na_anderen_vergrendeld(lezen);
    if (!gelezen) return fout(gelezen.error());
    return planning_beurten_antwoord(*gelezen, rijen);
}

Uitkomst<Json> arm_termijnen(Opdracht& op) { return termijnen_overzicht(op.db(), op.geheel("cardsHandle")); }

// The arguments are read before the lock; a list that does not read as instalments changes
// nothing (an explicit null no more than another value that is no list): only a key left out
// means none. A saved schedule tells open windows to reload the document.
Uitkomst<Json> arm_termijnen_opslaan(Opdracht& op) {
    const std::int64_t handle = op.geheel("cardsHandle");
    std::vector<TermijnInvoer> lijst;
    if (op.gegeven("termijnen")) {
        auto gelezen = termijnen_lezen(op.waarde("termijnen"));
        if (!gelezen) return fout("termijnen: " + gelezen.error());
        lijst = std::move(*gelezen);
    }
    auto antwoord = op.vergrendeld([&](Db& db) { return termijnen_opslaan(db, handle, lijst, op.aanroeper.naam); });
    if (antwoord) op.melden("factuur", handle, false);
    return antwoord;
}

std::int64_t geheel_of_min1(const Json& v, const char* k) {
    return v.is_object() && v.contains(k) && v[k].is_number_integer() ? v[k].get<std::int64_t>() : -1;
}

// The quote's edit lock guards its instalments. A check (`controle` true) only asks whether
// another session holds it. Invoicing takes it and keeps it after success, for the invoice in
// creation stems from the quote: saving or discarding that invoice releases it again. On
// failure it is released at once, unless the caller held it before the call.
Uitkomst<Json> arm_termijn_factureren(Opdracht& op) {
    verlaten_documenten_opruimen(op.staat);
    const std::int64_t id = op.geheel("id");
    auto bron = op.vergrendeld([&](Db& db) { return termijn_document(db, id); });
    if (!bron) return fout(bron.error());
    const std::string sleutel = factuur_sleutel(*bron);
    SessieRegister& reg = op.sessies();
    if (op.waar("controle")) {
        if (auto ander = reg.bewerkt_door_ander(sleutel, op.aanroeper.sessie))
            return fout(tekst_format({"Deze offerte wordt nu bewerkt door {n}. Probeer het straks opnieuw.",
                                      "This quote is being edited by {n}. Try again later.",
                                      "Dieses Angebot wird gerade von {n} bearbeitet. Versuchen Sie es später erneut."},
                                     {{"n", *ander}}),
                        Foutsoort::conflict);
        return Json(true);
    }
    // A lock the caller already held (the quote open in its editor, or an invoice in creation
    // from it) is not this call's to give back on failure.
    const bool al_gehouden = !reg.bewerkt_door_ander(sleutel, op.aanroeper.sessie) && reg.bewerkslot_bestaat(sleutel);
    if (auto r = reg.bewerkslot_nemen(sleutel, tekst({"Deze offerte", "This quote", "Dieses Angebot"}), op.aanroeper);
        !r)
        return fout(r.error());
    auto a = op.vergrendeld([&](Db& db) {
        return termijn_factureren(db, id, op.geheel_optie("bedrijf"), op.aanroeper.naam,
                                  op.aanroeper.sessie);
    });
    if (!a) {
        if (!al_gehouden) reg.bewerkslot_vrijgeven(sleutel, op.aanroeper.sessie);
        return a;
    }
    op.melden("factuur", geheel_of_min1(*a, "cardsHandle"), true);
    op.melden("factuur", *bron, false);
    op.melden("klant", geheel_of_min1(*a, "klantId"), false);
    return a;
}

}  // namespace

Uitkomst<void> basisfactuur_bewaking(Db& db, const Json& args) {
    auto kaart = arg_geheel_getal(args, "cardsHandle");
    if (!kaart) return gelukt();
    auto s = db.prepare(
        "SELECT EXISTS (SELECT 1 FROM cards WHERE CardsHandle = ?1 AND CardType = ?2 AND CardStatus = ?3)");
    if (!s) return fout(s.error());
    s->binden(*kaart, 0, 5);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (*r && s->geheel(0) != 0) return fout(std::string(tekst(BASISFACTUUR)));
    return gelukt();
}

void registreer_termijnen(ArmRegister& r) {
    r.bewaking(Wachtsoort::document, basisfactuur_bewaking);
    r.opdracht({.naam = "planningen", .slot = Slotvorm::handler, .arm = arm_planningen});
    r.opdracht({.naam = "planning",
                .args = {arg::geheel("planningId")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_planning});
    r.opdracht({.naam = "planning_aan_de_beurt",
                .args = {arg::vlag("aantal")},
                .slot = Slotvorm::fase,
                .arm = arm_planning_aan_de_beurt});
    registreer_planning_wijzigen(r);
    r.opdracht({.naam = "termijnen",
                .args = {arg::geheel("cardsHandle")},
                .slot = Slotvorm::handler,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = arm_termijnen});
    r.opdracht({.naam = "termijnen_opslaan",
                .args = {arg::geheel("cardsHandle"), arg::waarde_optie("termijnen")},
                .slot = Slotvorm::fase,
                .wachten = {Wachtsoort::document},
                .meldingen = {"factuur"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_termijnen_opslaan});
    r.opdracht({.naam = "termijn_factureren",
                .args = {arg::geheel("id"), arg::vlag("controle"), arg::geheel_optie("bedrijf")},
                .slot = Slotvorm::fase,
                .meldingen = {"factuur", "klant"},
                .fouten = {Foutsoort::niet_gevonden, Foutsoort::conflict},
                .arm = arm_termijn_factureren});
}

}  // namespace vz
