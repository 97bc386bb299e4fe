/*
 * Checks an import without storing anything and works out what would happen to each row.
 * import_rijen_controleren reads the arguments, checks the links and then matches the rows against
 * the database, stopping at the first failure. rij_voorstel gives the default action, rij_actie
 * lays the user's choice over it, and import_controle reports both for each row together with the
 * totals.
 */
#include "uitwisselimport/controle.h"

#include "kern/taal.h"
#include "uitwisselimport/koppelen.h"

namespace vz {

Uitkomst<void> import_koppelingen_controleren(const ImportInvoer& invoer) {
    const auto& k = invoer.kolommen;
    if (invoer.soort == ImportSoort::producten) {
        // Tests only that a column is linked; whether its cells hold anything is judged row by
        // row.
        if (k.contains("code") || k.contains("omschrijving")) return gelukt();
        return fout(std::string(tekst({"Koppel minstens een kolom aan Productcode of Omschrijving.",
                                       "Link at least one column to Product code or Description.",
                                       "Verknüpfen Sie mindestens eine Spalte mit Produktcode oder Beschreibung."})));
    }
    for (const char* s : {"bedrijfsnaam", "naam", "voornaam", "achternaam"})
        if (k.contains(s)) return gelukt();
    return fout(std::string(tekst({"Koppel minstens een kolom aan Bedrijfsnaam of Naam.",
                                   "Link at least one column to Company name or Name.",
                                   "Verknüpfen Sie mindestens eine Spalte mit Firmenname oder Name."})));
}

std::string_view rij_voorstel(const ImportRijControle& rij, const ImportInvoer& invoer) {
    if (!rij.fouten.empty() || rij.eerder) return "overslaan";
    if (!rij.gevonden || rij.nieuwVoorgesteld) return "nieuw";
    // Reached only with a matching record that is not to be proposed as new, so "bijwerken" has a
    // record to update.
    switch (invoer.dubbel) {
        case DubbelRegel::nieuw: return "nieuw";
        case DubbelRegel::overslaan: return "overslaan";
        default: return "bijwerken";
    }
}

std::string_view rij_actie(const ImportRijControle& rij, const ImportInvoer& invoer) {
    if (!rij.fouten.empty()) return "overslaan";
    // Choices are looked up by the sheet's row number, not by position in the list. A row that
    // repeats an earlier one is proposed "overslaan", yet "nieuw" in acties imports it. An unknown
    // word, or "bijwerken" without a match, falls through to the proposal.
    if (auto it = invoer.acties.find(rij.rij); it != invoer.acties.end()) {
        if (it->second == "nieuw") return "nieuw";
        if (it->second == "overslaan") return "overslaan";
        if (it->second == "bijwerken" && rij.gevonden) return "bijwerken";
    }
    return rij_voorstel(rij, invoer);
}

Uitkomst<std::pair<ImportInvoer, std::vector<ImportRijControle>>> import_rijen_controleren(Db& db, const Json& args) {
    auto invoer = import_invoer_lezen(args);
    if (!invoer) return fout(invoer.error());
    if (auto k = import_koppelingen_controleren(*invoer); !k) return fout(k.error());
    auto rijen = import_koppelen_bestaand(db, *invoer);
    if (!rijen) return fout(rijen.error());
    return std::pair{std::move(*invoer), std::move(*rijen)};
}

Uitkomst<Json> import_controle(Db& db, const Json& args) {
    auto gecontroleerd = import_rijen_controleren(db, args);
    if (!gecontroleerd) return fout(gecontroleerd.error());
    auto& [invoer, rijen] = *gecontroleerd;
    Json lijst = Json::array();
    lijst.get_ref<Json::array_t&>().reserve(rijen.size());
    std::int64_t nieuw = 0, bijwerken = 0, overslaan = 0, fouten = 0, letop = 0, gevonden = 0;
    for (ImportRijControle& r : rijen) {
        // rij_actie and rij_voorstel read r.fouten, so both must run before the moves below take
        // its contents.
        const std::string_view actie = rij_actie(r, invoer);
        (actie == "nieuw" ? nieuw : actie == "bijwerken" ? bijwerken : overslaan)++;
        // These three count rows, not messages: three errors in one row add 1. That row is also
        // counted in overslaan; nieuw, bijwerken and overslaan together make totaal.
        fouten += !r.fouten.empty();
        letop += !r.letOp.empty();
        gevonden += r.gevonden.has_value();
        const std::string_view voorstel = rij_voorstel(r, invoer);
        // Each row's object filled member by member, in the map's own order: a braced list
        // would build a pair array for every member first, ten thousand rows over.
        Json rij(Json::value_t::object);
        auto& m = rij.get_ref<Json::object_t&>();
        // The hint at the end saves a search only while each key sorts after the ones before it,
        // so a new member belongs in its alphabetical place.
        m.emplace_hint(m.end(), "actie", actie);
        m.emplace_hint(m.end(), "eerder", r.eerder ? Json(*r.eerder) : Json(nullptr));
        m.emplace_hint(m.end(), "fouten", std::move(r.fouten));
        // Hides the counter of the same name for the rest of the loop body, which is why the
        // counter is raised above.
        Json gevonden(nullptr);
        if (r.gevonden) {
            gevonden = Json(Json::value_t::object);
            auto& g = gevonden.get_ref<Json::object_t&>();
            g.emplace_hint(g.end(), "id", r.gevonden->id);
            g.emplace_hint(g.end(), "naam", std::move(r.gevonden->naam));
            g.emplace_hint(g.end(), "op", std::move(r.gevonden->op));
        }
        m.emplace_hint(m.end(), "gevonden", std::move(gevonden));
        m.emplace_hint(m.end(), "letOp", std::move(r.letOp));
        m.emplace_hint(m.end(), "naam", std::move(r.naam));
        m.emplace_hint(m.end(), "rij", r.rij);
        m.emplace_hint(m.end(), "voorstel", voorstel);
        lijst.push_back(std::move(rij));
    }
    return Json{{"rijen", std::move(lijst)}, {"totaal", rijen.size()}, {"nieuw", nieuw}, {"bijwerken", bijwerken},
                {"overslaan", overslaan},    {"fouten", fouten},       {"letOp", letop}, {"gevonden", gevonden}};
}

}  // namespace vz
