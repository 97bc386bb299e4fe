#include "verkoop/arms_verkoop.h"

#include "kern/argumenten.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "verkoop/creditnota.h"
#include "verkoop/factuur.h"
#include "verkoop/factuur_bewerk.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoop/factuur_opslaan.h"
#include "verkoop/factuur_wissen.h"

namespace vz {

namespace {

constexpr Drietal LABEL_DOCUMENT{"Dit document", "This document", "Dieses Dokument"};
constexpr Drietal LABEL_FACTUUR{"Deze factuur", "This invoice", "Diese Rechnung"};
constexpr Drietal VOORSCHOT_LATER{"Voorschot- en eindnota's zijn in deze versie nog niet beschikbaar.",
                                  "Advance and final invoices are not yet available in this version.",
                                  "Vorschuss- und Schlussrechnungen sind in dieser Version noch nicht verfügbar."};

bool vlag(const Json& args, const char* k) { return args.is_object() && args.contains(k) && args[k] == true; }

std::int64_t id_of_min1(const Json& v, const char* k) {
    return v.is_object() && v.contains(k) && v[k].is_number_integer() ? v[k].get<std::int64_t>() : -1;
}

// Before a document is made: discard those in creation by sessions that are gone.
void opruimen(Opdracht& op) { verlaten_documenten_opruimen(op.staat); }

// The editor asks this after every change: recalculate without saving. It takes no edit
// lock, writes nothing and publishes no notice; the handle is read under the state lock.
Uitkomst<Json> arm_factuur_reken(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto handle = arg_geheel_getal(op.args, "cardsHandle");
        if (!handle) return fout(handle.error());
        return factuur_reken(db, *handle, op.args);
    });
}

Uitkomst<Json> arm_factuur(Opdracht& op) {
    auto handle = arg_geheel_getal(op.args, "cardsHandle");
    if (!handle) return fout(handle.error());
    const bool bewerken = vlag(op.args, "bewerken");
    const std::string sleutel = factuur_sleutel(*handle);
    if (bewerken) {
        if (auto r = op.sessies().bewerkslot_nemen(sleutel, tekst(LABEL_DOCUMENT), op.aanroeper); !r)
            return fout(r.error());
    }
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto a = factuur_openen(db, *handle, bewerken);
        if (!a && bewerken) op.sessies().bewerkslot_vrijgeven(sleutel, op.aanroeper.sessie);
        return a;
    });
}

Uitkomst<Json> arm_factuur_nieuw(Opdracht& op) {
    opruimen(op);
    const auto bedrijf = arg_geheel_getal_optie(op.args, "bedrijf");
    if (arg_geheel_getal_optie(op.args, "eindnotaVan")) return fout(std::string(tekst(VOORSCHOT_LATER)));
    auto klant = arg_geheel_getal(op.args, "klantId");
    if (!klant) return fout(klant.error());
    const std::int64_t soort = arg_geheel_getal_optie(op.args, "soort").value_or(0);
    if (vlag(op.args, "voorschot")) return fout(std::string(tekst(VOORSCHOT_LATER)));
    auto a = op.vergrendeld([&](Db& db) {
        return nieuw_document_maken(db, *klant, static_cast<std::uint64_t>(soort), bedrijf, op.aanroeper.naam,
                                    op.aanroeper.sessie);
    });
    if (!a) return a;
    op.melden("factuur", id_of_min1(*a, "cardsHandle"), true);
    op.melden("klant", *klant, false);
    return a;
}

Uitkomst<Json> arm_factuur_opslaan(Opdracht& op) {
    auto u = factuur_opslaan(op.staat, op.aanroeper, op.args);
    if (!u) return fout(u.error());
    for (auto& m : u->meldingen) op.melden(std::move(m.soort), m.id, m.nieuw);
    return std::move(u->antwoord);
}

Uitkomst<Json> arm_factuur_sluit(Opdracht& op) {
    auto handle = arg_geheel_getal(op.args, "cardsHandle");
    if (!handle) return fout(handle.error());
    op.sessies().bewerkslot_vrijgeven(factuur_sleutel(*handle), op.aanroeper.sessie);
    return Json(nullptr);
}

Uitkomst<Json> arm_factuur_crediteren(Opdracht& op) {
    opruimen(op);
    auto handle = arg_geheel_getal(op.args, "cardsHandle");
    if (!handle) return fout(handle.error());
    const std::string sleutel = factuur_sleutel(*handle);
    if (auto r = op.sessies().bewerkslot_nemen(sleutel, tekst(LABEL_FACTUUR), op.aanroeper); !r) return fout(r.error());
    auto a = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto c = factuur_crediteren(db, *handle, op.aanroeper.naam, op.aanroeper.sessie);
        if (!c) op.sessies().bewerkslot_vrijgeven(sleutel, op.aanroeper.sessie);
        return c;
    });
    if (!a) return a;
    op.melden("factuur", id_of_min1(*a, "cardsHandle"), true);
    op.melden("klant", id_of_min1(*a, "klantId"), false);
    return a;
}

Uitkomst<Json> arm_factuur_weggooien(Opdracht& op) {
    auto handle = arg_geheel_getal(op.args, "cardsHandle");
    if (!handle) return fout(handle.error());
    SessieRegister& reg = op.sessies();
    reg.bewerkslot_vrijgeven(factuur_sleutel(*handle), op.aanroeper.sessie);
    std::optional<Weggegooid> weg;
    std::optional<std::int64_t> gecrediteerd, voorschot;
    auto r = op.vergrendeld([&](Db& db) -> Uitkomst<bool> {
        auto sessie = onaf_document_sessie(db, *handle);
        if (!sessie) return fout(sessie.error());
        if (!*sessie || **sessie != op.aanroeper.sessie) return false;
        {
            auto s = db.prepare("SELECT CardsHandleToOrigineel FROM cards WHERE CardsHandle = ?1");
            if (!s) return fout(s.error());
            s->bind(1, *handle);
            auto st = s->stap();
            if (!st) return fout(st.error());
            if (*st) gecrediteerd = s->geheel_optie(0);
        }
        auto v = verrekende_voorschotnota(db, *handle);
        if (!v) return fout(v.error());
        voorschot = *v;
        auto w = factuur_weggooien(db, *handle);
        if (!w) return fout(w.error());
        weg = *w;
        return weg.has_value();
    });
    if (!r) return fout(r.error());
    if (!*r) return Json(false);
    for (const auto& bron : {weg->uit_offerte, gecrediteerd, voorschot})
        if (bron) reg.bewerkslot_vrijgeven(factuur_sleutel(*bron), op.aanroeper.sessie);
    op.melden("klant", weg->klant_id, false);
    return Json(true);
}

Uitkomst<Json> arm_bedrijven(Opdracht& op) {
    return op.vergrendeld([](Db& db) { return bedrijven(db); });
}

Uitkomst<Json> arm_facturen(Opdracht& op) {
    return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
        auto klant = arg_geheel_getal(op.args, "klantId");
        if (!klant) return fout(klant.error());
        return facturen_lijst(db, *klant);
    });
}

}  // namespace

void registreer_verkoop(ArmRegister& r) {
    r.exact("factuur_reken", arm_factuur_reken);
    r.exact("factuur", arm_factuur);
    r.exact("factuur_nieuw", arm_factuur_nieuw);
    r.exact("factuur_opslaan", arm_factuur_opslaan);
    r.exact("factuur_sluit", arm_factuur_sluit);
    r.exact("factuur_crediteren", arm_factuur_crediteren);
    r.exact("factuur_weggooien", arm_factuur_weggooien);
    r.exact("bedrijven", arm_bedrijven);
    r.exact("facturen", arm_facturen);
    r.exact("offertes", [](Opdracht& op) { return op.vergrendeld([](Db& db) { return offertes_lijst(db, 1); }); });
    r.exact("orders", [](Opdracht& op) { return op.vergrendeld([](Db& db) { return offertes_lijst(db, 4); }); });
    r.exact("concepten", [](Opdracht& op) { return op.vergrendeld([](Db& db) { return concepten_lijst(db); }); });
}

}  // namespace vz
