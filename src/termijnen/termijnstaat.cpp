/*
 * Builds the printable schedule by first settling which document holds it: the source when the
 * handle is an invoice made from an instalment, else the handle itself. That document and its rows
 * give the planned amounts, to which paid amounts are added where they apply, and each row becomes
 * one JSON entry. The texts follow the thread's language, which met_taal_termijntekst sets around
 * the whole build.
 */
#include "termijnen/termijnstaat.h"

#include <vector>

#include "termijnen/termijnteksten.h"

namespace vz {

std::optional<Json> termijnstaat(Db& db, std::int64_t handle, const Geldtekst& geld) {
    auto van = termijn_van_factuur(db, handle);
    if (!van) return std::nullopt;
    const bool termijnfactuur = van->has_value();
    const std::int64_t bron = termijnfactuur ? (*van)->document : handle;
    const std::optional<std::int64_t> huidig =
        termijnfactuur ? std::optional<std::int64_t>((*van)->termijn_id) : std::nullopt;

    auto doc = termijn_document_lezen(db, bron);
    if (!doc) return std::nullopt;
    auto rijen = termijnrijen_lezen(db, bron);
    if (!rijen || rijen->empty()) return std::nullopt;
    // An invoice tied to an instalment is shown a schedule only if the source is of the kind whose
    // instalments make invoices.
    if (termijnfactuur && !doc->facturen()) return std::nullopt;

    const auto bedragen = termijnbedragen_berekenen(*doc, *rijen);
    // A quote or order confirmation printed itself: nothing has been paid on a plan.
    std::optional<std::vector<Bedragpaar>> betaald;
    if (termijnfactuur || !doc->facturen()) {
        auto b = termijnen_betaald(db, bron, doc->card_type, *rijen, bedragen);
        // On failure `betaald` stays empty and the rows are still printed, without paid state.
        if (b) betaald = std::move(*b);
    }

    Json rijen_json = Json::array();
    for (std::size_t i = 0; i < rijen->size(); ++i) {
        std::optional<Bedragpaar> p;
        if (betaald && i < betaald->size()) p = (*betaald)[i];
        // `bedragen` is indexed in step with `rijen`, so the calculation must return one entry per
        // row in the same order.
        rijen_json.push_back(termijnstaat_regel((*rijen)[i], bedragen[i], p, huidig, doc->facturen(), geld));
    }

    std::string titel;
    if (termijnfactuur)
        titel = tekst_format({"Termijnstaat {s} {n}", "Instalment schedule {s} {n}", "Ratenplan {s} {n}"},
                             {{"s", std::string(doc->card_type == 4 ? tekst({"order", "order", "Auftrag"})
                                                                    : tekst({"offerte", "quote", "Angebot"}))},
                              {"n", doc->nummer}});
    else
        titel = tekst({"Betaling in termijnen", "Payment in instalments", "Zahlung in Raten"});
    return Json{{"titel", titel},
                {"rijen", std::move(rijen_json)},
                {"voet", tekst_format({"Totaal: {b}", "Total: {b}", "Gesamt: {b}"}, {{"b", geld(doc->totalen.incl)}})}};
}

std::optional<Json> met_taal_termijntekst(Taal taal, Db& db, std::int64_t handle, const Geldtekst& geld) {
    // The callback finishes each text before met_taal puts the earlier language back; nothing is
    // translated afterwards.
    return met_taal(taal, [&] { return termijnstaat(db, handle, geld); });
}

}  // namespace vz
