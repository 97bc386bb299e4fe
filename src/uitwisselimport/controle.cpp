#include "uitwisselimport/controle.h"

#include "kern/taal.h"
#include "uitwisselimport/koppelen.h"

namespace vz {

Uitkomst<void> import_koppelingen_controleren(const ImportInvoer& invoer) {
    const auto& k = invoer.kolommen;
    if (invoer.soort == ImportSoort::producten) {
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
    switch (invoer.dubbel) {
        case DubbelRegel::nieuw: return "nieuw";
        case DubbelRegel::overslaan: return "overslaan";
        default: return "bijwerken";
    }
}

std::string_view rij_actie(const ImportRijControle& rij, const ImportInvoer& invoer) {
    if (!rij.fouten.empty()) return "overslaan";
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
        const std::string_view actie = rij_actie(r, invoer);
        (actie == "nieuw" ? nieuw : actie == "bijwerken" ? bijwerken : overslaan)++;
        fouten += !r.fouten.empty();
        letop += !r.letOp.empty();
        gevonden += r.gevonden.has_value();
        const std::string_view voorstel = rij_voorstel(r, invoer);
        lijst.push_back({{"rij", r.rij},
                         {"naam", std::move(r.naam)},
                         {"voorstel", voorstel},
                         {"actie", actie},
                         {"gevonden", r.gevonden ? Json{{"id", r.gevonden->id}, {"naam", r.gevonden->naam}, {"op", r.gevonden->op}}
                                                 : Json(nullptr)},
                         {"eerder", r.eerder ? Json(*r.eerder) : Json(nullptr)},
                         {"fouten", std::move(r.fouten)},
                         {"letOp", std::move(r.letOp)}});
    }
    return Json{{"rijen", std::move(lijst)}, {"totaal", rijen.size()}, {"nieuw", nieuw}, {"bijwerken", bijwerken},
                {"overslaan", overslaan},    {"fouten", fouten},       {"letOp", letop}, {"gevonden", gevonden}};
}

}  // namespace vz
