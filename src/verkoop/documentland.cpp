#include "verkoop/documentland.h"

#include <algorithm>

#include "db/hulp.h"
#include "verkoop/berekening.h"

namespace vz {

Documentland documentland_kiezen(const std::vector<Adresland>& locaties, std::optional<std::int64_t> locatie) {
    const auto eerste = [&](auto&& past) {
        auto it = std::find_if(locaties.begin(), locaties.end(), past);
        return it == locaties.end() ? nullptr : &*it;
    };
    const Adresland* adres = nullptr;
    if (locatie) adres = eerste([&](const Adresland& l) { return l.locatie == *locatie; });
    if (!adres) adres = eerste([](const Adresland& l) { return l.factuuradres; });
    if (!adres) adres = eerste([](const Adresland& l) { return l.hoofdlocatie; });
    if (!adres && !locaties.empty()) adres = &locaties.front();
    if (!adres || !adres->land) return {};
    return Documentland{*adres->land, adres->eu};
}

Uitkomst<std::vector<Adresland>> adreslanden_lezen(Db& db, std::int64_t klant) {
    auto s = db.prepare(
        "SELECT l.LocatieID, la.ID, IFNULL(la.IsLandEU, 0), l.IsFactuurAdres, l.IsHoofdLocatie FROM klantlocaties l "
        "LEFT JOIN landen la ON la.ID = l.LandID WHERE l.KlantID = ?1 ORDER BY l.LocatieID");
    if (!s) return fout(s.error());
    s->bind(1, klant);
    std::vector<Adresland> uit;
    auto r = rijen_lezen(*s, [&](const Stmt& rij) {
        uit.push_back(Adresland{rij.geheel(0), rij.geheel_optie(1), vlag_kolom(rij, 2), vlag_kolom(rij, 3),
                                vlag_kolom(rij, 4)});
    });
    if (!r) return fout(r.error());
    return uit;
}

Uitkomst<Documentland> documentland_lezen(Db& db, std::int64_t klant, std::optional<std::int64_t> locatie) {
    auto locaties = adreslanden_lezen(db, klant);
    if (!locaties) return fout(locaties.error());
    return documentland_kiezen(*locaties, locatie);
}

}  // namespace vz
