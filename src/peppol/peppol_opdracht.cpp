#include "peppol/peppol_opdracht.h"

#include <cstdint>
#include <limits>
#include <string>

#include "kern/argumenten.h"
#include "kern/slot.h"
#include "peppol/gereedheid.h"
#include "peppol/inbox_ophalen.h"
#include "peppol/peppol_client.h"
#include "peppol/peppol_sleutels.h"
#include "peppol/versturen.h"
#include "peppol/verzonden.h"
#include "verkoop/factuur_nieuw.h"

namespace vz {

namespace {

// Stricter than arg_geheel_getal: a fraction is no id, not even 12.0.
Uitkomst<std::int64_t> geheel_verplicht(const Json& args, std::string_view sleutel) {
    if (auto v = arg_geheel_getal_optie(args, sleutel)) return *v;
    return fout(ontbreekt(sleutel));
}

// A JSON text, anything else the empty text.
std::string tekst_of_leeg(const Json& args, std::string_view sleutel) {
    if (!args.is_object()) return {};
    auto w = args.find(sleutel);
    return w != args.end() && w->is_string() ? w->get<std::string>() : std::string();
}

// For the arms that hold the lock throughout.
template <class F>
Uitkomst<Json> vergrendeld(DatabaseStaat& staat, F&& f) {
    auto slot = peppol_staat_vergrendelen(staat);
    if (!slot) return fout(slot.error());
    return f(staat.db);
}

Uitkomst<PeppolUitkomst> zonder_nieuw(Uitkomst<Json> a) {
    if (!a) return fout(a.error());
    return PeppolUitkomst{std::move(*a), {}};
}

Uitkomst<Json> arm_peppol(Opdracht& op) {
    if (op.naam == "peppol_versturen") {
        // A document another computer is still making is not sent; only this check holds the lock.
        auto h = geheel_verplicht(op.args, "cardsHandle");
        if (!h) return fout(h.error());
        auto r = op.vergrendeld([&](Db& db) { return document_nog_in_aanmaak(db, *h, op.aanroeper.sessie); });
        if (!r) return fout(r.error());
    }
    auto u = peppol_opdracht(op.staat, op.diensten.sleutelbos, op.naam, op.args, op.aanroeper.naam);
    if (!u) return fout(u.error());
    for (auto id : u->nieuw) op.melden("peppolinbox", id, true);
    if (op.naam == "peppol_status" || op.naam == "peppol_versturen")
        if (auto h = arg_geheel_getal_optie(op.args, "cardsHandle")) op.melden("factuur", *h);
    if (u->antwoord.is_object())
        if (auto g = u->antwoord.find("gewijzigd"); g != u->antwoord.end() && g->is_array())
            for (const auto& e : *g)
                if (e.is_number_integer() && !(e.is_number_unsigned() && e.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
                    op.melden("factuur", e.get<std::int64_t>());
    return std::move(u->antwoord);
}

}  // namespace

Uitkomst<PeppolUitkomst> peppol_opdracht(DatabaseStaat& staat, const Sleutelbos& bos, std::string_view naam,
                                         const Json& args, std::string_view door) {
    if (naam == "peppol_stand") {
        auto h = geheel_verplicht(args, "cardsHandle");
        if (!h) return fout(h.error());
        return zonder_nieuw(vergrendeld(staat, [&](Db& db) { return peppol_stand(db, bos, *h); }));
    }
    if (naam == "peppol_opslaan") {
        auto b = geheel_verplicht(args, "bedrijf");
        if (!b) return fout(b.error());
        return zonder_nieuw(peppol_opslaan(staat, bos, *b, tekst_of_leeg(args, "sleutel")));
    }
    if (naam == "peppol_controleren") {
        auto b = geheel_verplicht(args, "bedrijf");
        if (!b) return fout(b.error());
        return zonder_nieuw(peppol_controleren(staat, bos, *b));
    }
    if (naam == "peppol_instellingen")
        return zonder_nieuw(vergrendeld(staat, [&](Db& db) { return peppol_instellingen(db, bos); }));
    if (naam == "peppolinbox_ingesteld")
        return zonder_nieuw(vergrendeld(staat, [&](Db& db) { return peppolinbox_ingesteld(db, bos); }));
    if (naam == "peppol_ophalen") return peppol_ophalen(staat, bos);
    if (naam == "peppol_status") {
        auto h = geheel_verplicht(args, "cardsHandle");
        if (!h) return fout(h.error());
        return zonder_nieuw(peppol_status(staat, bos, *h));
    }
    if (naam == "peppol_bijwerken") {
        const bool nu = args.is_object() && args.contains("nu") && args["nu"] == true;
        return zonder_nieuw(peppol_bijwerken(staat, bos, nu));
    }
    if (naam == "peppol_versturen") {
        auto h = geheel_verplicht(args, "cardsHandle");
        if (!h) return fout(h.error());
        std::string pdfNaam = tekst_of_leeg(args, "pdfNaam");
        if (pdfNaam.empty()) pdfNaam = "factuur.pdf";
        return zonder_nieuw(peppol_versturen(staat, bos, *h, pdfNaam, tekst_of_leeg(args, "pdf"), door));
    }
    return fout(onbekend_commando(naam));
}

namespace {

// Peppol counts as in use when it is set up or was used, or when one of the own companies is
// Belgian (Peppol invoicing is the rule there). A query that fails (a missing table) counts as no.
std::int64_t peppol_in_gebruik(Db& db) {
    auto ja = [&](std::string_view sql) {
        auto s = db.prepare(sql);
        if (!s) return false;
        auto r = s->stap();
        return r && *r && s->geheel(0) != 0;
    };
    return ja("SELECT EXISTS (SELECT 1 FROM peppol WHERE IFNULL(GecontroleerdBtw, '') <> '' OR "
              "IFNULL(SleutelUitVeldorix, '') <> '')") ||
           ja("SELECT EXISTS (SELECT 1 FROM peppolcards)") || ja("SELECT EXISTS (SELECT 1 FROM peppolinbox)") ||
           ja("SELECT EXISTS (SELECT 1 FROM company y JOIN landen l ON l.ID = y.LandID WHERE "
              "UPPER(TRIM(l.CountryLetterCode)) = 'BE')");
}

}  // namespace

void registreer_peppyrus(ArmRegister& r) {
    r.modulestand("peppol", peppol_in_gebruik);
    for (auto naam : {"peppol_instellingen", "peppol_opslaan", "peppol_controleren", "peppol_stand",
                      "peppolinbox_ingesteld", "peppol_ophalen", "peppol_status", "peppol_bijwerken"})
        r.exact(naam, arm_peppol);
    r.exact("peppol_versturen", arm_peppol, {Wachtsoort::document});
}

}  // namespace vz
