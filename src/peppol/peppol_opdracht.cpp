#include "peppol/peppol_opdracht.h"

#include <cstdint>
#include <limits>
#include <string>

#include "peppol/gereedheid.h"
#include "peppol/inbox_ophalen.h"
#include "peppol/peppol_client.h"
#include "peppol/peppol_sleutels.h"
#include "peppol/versturen.h"
#include "peppol/verzonden.h"
#include "verkoop/factuur_nieuw.h"

namespace vz {

namespace {

// A JSON text, anything else the empty text.
std::string tekst_of_leeg(const Opdracht& op, std::string_view sleutel) {
    return op.tekst_optie(sleutel).value_or(std::string());
}

// The notices of a reply that names invoices whose Peppol state changed ("gewijzigd").
void gewijzigd_melden(Opdracht& op, const Json& antwoord) {
    if (!antwoord.is_object()) return;
    if (auto g = antwoord.find("gewijzigd"); g != antwoord.end() && g->is_array())
        for (const auto& e : *g)
            if (e.is_number_integer() &&
                !(e.is_number_unsigned() &&
                  e.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
                op.melden("factuur", e.get<std::int64_t>());
}

// The keys come from the credential store before the lock is taken for the database's part: a
// keyring that waits for its user to unlock it holds no other opdracht meanwhile.
Uitkomst<Json> arm_stand(Opdracht& op) {
    const std::int64_t h = op.geheel("cardsHandle");
    auto vooraf = peppol_documentsleutel_voorlezen(op.staat, op.diensten.sleutelbos, h);
    if (!vooraf) return fout(vooraf.error());
    return op.vergrendeld([&](Db& db) { return peppol_stand(db, *vooraf, h); });
}

Uitkomst<Json> arm_instellingen(Opdracht& op) {
    auto vooraf = peppol_sleutels_voorlezen(op.staat, op.diensten.sleutelbos);
    if (!vooraf) return fout(vooraf.error());
    return op.vergrendeld([&](Db& db) { return peppol_instellingen(db, *vooraf); });
}

Uitkomst<Json> arm_inbox_ingesteld(Opdracht& op) {
    auto vooraf = peppol_sleutels_voorlezen(op.staat, op.diensten.sleutelbos);
    if (!vooraf) return fout(vooraf.error());
    return op.vergrendeld([&](Db& db) { return peppolinbox_ingesteld(db, *vooraf); });
}

// The arms below take and release the lock themselves, so that none holds it while it waits
// for the access point.
Uitkomst<Json> arm_opslaan(Opdracht& op) {
    return peppol_opslaan(op.staat, op.diensten.sleutelbos, op.geheel("bedrijf"), tekst_of_leeg(op, "sleutel"));
}

Uitkomst<Json> arm_controleren(Opdracht& op) {
    return peppol_controleren(op.staat, op.diensten.sleutelbos, op.geheel("bedrijf"));
}

Uitkomst<Json> arm_ophalen(Opdracht& op) {
    auto u = peppol_ophalen(op.staat, op.diensten.sleutelbos);
    if (!u) return fout(u.error());
    for (auto id : u->nieuw) op.melden("peppolinbox", id, true);
    return std::move(u->antwoord);
}

Uitkomst<Json> arm_status(Opdracht& op) {
    const std::int64_t h = op.geheel("cardsHandle");
    auto u = peppol_status(op.staat, op.diensten.sleutelbos, h);
    if (!u) return fout(u.error());
    op.melden("factuur", h);
    gewijzigd_melden(op, *u);
    return u;
}

Uitkomst<Json> arm_bijwerken(Opdracht& op) {
    auto u = peppol_bijwerken(op.staat, op.diensten.sleutelbos, op.waar("nu"));
    if (!u) return fout(u.error());
    gewijzigd_melden(op, *u);
    return u;
}

Uitkomst<Json> arm_versturen(Opdracht& op) {
    const std::int64_t h = op.geheel("cardsHandle");
    // A document another computer is still making is not sent; only this check holds the lock.
    auto r = op.vergrendeld([&](Db& db) { return document_nog_in_aanmaak(db, h, op.aanroeper.sessie); });
    if (!r) return fout(r.error());
    std::string pdf_naam = tekst_of_leeg(op, "pdfNaam");
    if (pdf_naam.empty()) pdf_naam = "factuur.pdf";
    auto u = peppol_versturen(op.staat, op.diensten.sleutelbos, h, pdf_naam, tekst_of_leeg(op, "pdf"),
                              op.aanroeper.naam);
    if (!u) return fout(u.error());
    op.melden("factuur", h);
    gewijzigd_melden(op, *u);
    return u;
}

}  // namespace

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
    using S = Slotvorm;
    using F = Foutsoort;
    // cardsHandle and bedrijf are JSON integers within the signed 64-bit range: a text, 12.5
    // and 12.0 are refused with "<key> ontbreekt".
    const auto handle = arg::geheel_strikt("cardsHandle");
    const auto bedrijf = arg::geheel_strikt("bedrijf");
    r.opdracht({.naam = "peppol_instellingen", .slot = S::fase, .sleutelbos = true, .arm = arm_instellingen});
    r.opdracht({.naam = "peppol_opslaan", .args = {bedrijf, arg::tekst_optie("sleutel")}, .slot = S::fase,
                .fouten = {F::buitendienst}, .sleutelbos = true, .arm = arm_opslaan});
    r.opdracht({.naam = "peppol_controleren", .args = {bedrijf}, .slot = S::fase, .fouten = {F::buitendienst},
                .sleutelbos = true, .arm = arm_controleren});
    r.opdracht({.naam = "peppol_stand", .args = {handle}, .slot = S::fase, .sleutelbos = true, .arm = arm_stand});
    r.opdracht({.naam = "peppolinbox_ingesteld", .slot = S::fase, .sleutelbos = true, .arm = arm_inbox_ingesteld});
    r.opdracht({.naam = "peppol_ophalen", .slot = S::fase, .meldingen = {"peppolinbox"}, .fouten = {F::buitendienst},
                .sleutelbos = true, .arm = arm_ophalen});
    r.opdracht({.naam = "peppol_status", .args = {handle}, .slot = S::fase, .meldingen = {"factuur"},
                .fouten = {F::buitendienst}, .sleutelbos = true, .arm = arm_status});
    r.opdracht({.naam = "peppol_bijwerken", .args = {arg::vlag("nu")}, .slot = S::fase, .meldingen = {"factuur"},
                .fouten = {F::buitendienst}, .sleutelbos = true, .arm = arm_bijwerken});
    r.opdracht({.naam = "peppol_versturen",
                .args = {handle, arg::tekst_optie("pdfNaam"), arg::tekst_optie("pdf")},
                .slot = S::fase,
                .wachten = {Wachtsoort::document},
                .meldingen = {"factuur"},
                .fouten = {F::buitendienst},
                .sleutelbos = true,
                .arm = arm_versturen});
}

}  // namespace vz
