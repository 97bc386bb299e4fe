/*
 * Chooses the text that explains why no data can be reached; an absent reason and
 * RedenNietGekoppeld both fall through to the last return.
 */
#include "app/appstaat.h"

#include "platform/route.h"

namespace vz {

std::string geen_gegevens_reden(const std::optional<Reden>& reden) {
    if (reden) {
        if (auto* f = std::get_if<RedenFout>(&*reden)) return database_open_melding(f->fout);
        if (auto* t = std::get_if<RedenTekst>(&*reden)) return t->tekst;
    }
    return niet_gekoppeld_tekst();
}

}  // namespace vz
