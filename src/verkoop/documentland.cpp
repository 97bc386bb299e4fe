/*
 * Decides which country a document stands in, from its own stored country or from one address of
 * its customer. documentland_bepalen reads the document and asks landbron which source applies;
 * for the address it goes through documentland_lezen, which loads the locations and lets
 * documentland_kiezen pick. Nothing here writes: documentland_zetten in the document store acts on
 * the outcome.
 */
#include "verkoop/documentland.h"

#include <algorithm>

#include "db/hulp.h"
#include "verkoop/berekening.h"

namespace vz {

// First one address is chosen, then its country is taken. If the invoice address names no country,
// the result is none, even when the main location has one.
Documentland documentland_kiezen(const std::vector<Adresland>& locaties, std::optional<std::int64_t> locatie) {
    // Gives the first match in list order, so of two invoice addresses the one with the lowest
    // LocatieID wins. The pointer points into `locaties`.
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
    // The left join keeps a location whose LandID is unknown; it takes part in the choice and then
    // gives no country.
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

Landbron landbron(Landweg weg, bool bekend, bool creditnota) {
    switch (weg) {
        case Landweg::maken: return Landbron::adres;
        case Landweg::crediteren: return Landbron::eigen;
        case Landweg::opslaan: return bekend || creditnota ? Landbron::eigen : Landbron::adres;
    }
    return Landbron::eigen;
}

Uitkomst<std::optional<Landuitkomst>> documentland_bepalen(Db& db, std::int64_t handle, Landweg weg) {
    auto s = db.prepare(
        "SELECT c.LandID, IFNULL(l.IsLandEU, 0), c.KlantID, c.LocatieID, c.CardsHandleToOrigineel IS NOT NULL AND "
        "c.CardStatus = 4 FROM cards c LEFT JOIN landen l ON l.ID = c.LandID WHERE c.CardsHandle = ?1");
    if (!s) return fout(s.error());
    s->bind(1, handle);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<Landuitkomst>{};
    const std::optional<std::int64_t> eigen = s->geheel_optie(0);
    // Both NULL and -1 count as unknown, so a save looks at the address again for either.
    const bool bekend = eigen && *eigen > 0;
    Landuitkomst uit{bekend ? Documentland{*eigen, vlag_kolom(*s, 1)} : Documentland{},
                     landbron(weg, bekend, vlag_kolom(*s, 4))};
    // A credit note without a country also returns here, with -1, and so never takes its
    // customer's.
    if (uit.bron == Landbron::eigen) return std::optional<Landuitkomst>{uit};
    const std::int64_t klant = s->geheel(2);
    const std::optional<std::int64_t> locatie = s->geheel_optie(3);
    auto land = documentland_lezen(db, klant, locatie);
    if (!land) return fout(land.error());
    uit.land = *land;
    return std::optional<Landuitkomst>{uit};
}

}  // namespace vz
