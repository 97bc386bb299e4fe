/*
 * Decides from plain values whether a newcomer gets a place and at whose cost. `plaats_kiezen`
 * measures the room with `werkplekruimte` and ranks the connections with `wachtstand` only when no
 * place is free. Nothing is kept between calls, and one `nu` serves the whole decision.
 */
#include "netwerk/plaatskeuze.h"

#include <algorithm>

namespace vz {

Wachtstand wachtstand(const ZonderToken& v, Plaatstijd nu) {
    if (v.fase == ZonderToken::Fase::handler || v.fase == ZonderToken::Fase::weg) return Wachtstand::geen;
    if (v.ongelezen) return Wachtstand::onderweg;
    if (v.fase == ZonderToken::Fase::inhoud) return nu - v.op_draad >= KOP_TRAAG_NA ? Wachtstand::traag : Wachtstand::onderweg;
    // The handshake's end counts for the first head only: the next one has its own time.
    const bool handdruk = v.handdruk && *v.handdruk >= v.op_draad;
    if (nu - v.op_draad >= KOP_TRAAG_NA || (handdruk && nu - *v.handdruk >= KOP_NA_HANDDRUK)) return Wachtstand::traag;
    // The later of the two times counts, so a record from before this head does not make it silent
    // at once.
    if (nu - std::max(v.op_draad, v.laatst_ontvangen.value_or(v.op_draad)) >= STIL_NA) return Wachtstand::stil;
    return v.ontvangen ? Wachtstand::onderweg : Wachtstand::leeg;
}

std::size_t werkplekruimte(const std::vector<WerkplekOpAdres>& werkplekken, Plaatstijd nu) {
    std::size_t ruimte = 0;
    // The test against `grens` also keeps the unsigned subtraction from wrapping: 3 of 8 adds 5, 9
    // of 8 adds nothing.
    for (const auto& w : werkplekken)
        if (w.alleen_hier && (w.hier_verbonden || nu < w.tot) && w.verbindingen < w.grens)
            ruimte += w.grens - w.verbindingen;
    return ruimte;
}

Plaatskeuze plaats_kiezen(const std::vector<ZonderToken>& verbindingen, const Plaatsruimte& ruimte,
                          Plaatstijd uiterlijk, Plaatstijd nu) {
    if (nu >= uiterlijk) return {};
    const std::size_t werkplek = werkplekruimte(ruimte.werkplekken, nu), plaatsen = ruimte.eigen + werkplek;
    if (verbindingen.size() < plaatsen) return {true, std::nullopt};
    if (werkplek == 0) return {};
    const auto weg = static_cast<std::size_t>(std::count_if(verbindingen.begin(), verbindingen.end(), [](const ZonderToken& v) {
        return v.fase == ZonderToken::Fase::weg;
    }));
    // With 4 own places, room for 2 and 6 connections of which one is `weg`, 5 < 6 lets the
    // newcomer in and displaces nobody.
    if (verbindingen.size() - weg < plaatsen) return {true, std::nullopt};
    // The first stand of the table that has any, the oldest in it.
    std::optional<std::size_t> wijkt;
    // The comparisons below rest on the order of the enumerators in `Wachtstand`: reordering them
    // changes who gives way.
    Wachtstand stand = Wachtstand::geen;
    for (std::size_t i = 0; i < verbindingen.size(); ++i) {
        const Wachtstand s = wachtstand(verbindingen[i], nu);
        if (s == Wachtstand::geen || s < stand) continue;
        // `wijkt` is set whenever this reads it, as `geen` was skipped above and a stand can only
        // be equal after a first pick.
        if (s == stand && verbindingen[*wijkt].op_draad <= verbindingen[i].op_draad) continue;
        wijkt = i;
        stand = s;
    }
    if (!wijkt) return {};
    return {true, wijkt};
}

}  // namespace vz
