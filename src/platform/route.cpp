/*
 * Both public entries and the rights check go through one function, which picks the road from what
 * the state holds and returns that road's answer as it is. When no road can be taken, the caller
 * gets an error text.
 */
#include "platform/route.h"

#include "kern/dispatcher.h"
#include "kern/taal.h"

namespace vz {

namespace {

constexpr Drietal NIET_GEKOPPELD{"Deze werkplek is nog niet gekoppeld aan een hoofdcomputer.",
                                 "This workstation is not yet linked to a main computer.",
                                 "Dieser Arbeitsplatz ist noch nicht mit einem Hauptcomputer gekoppelt."};

Uitkomst<Json> route(const PlatformStaat& staat, std::string_view naam, const Json& args) {
    if (staat.database) {
        // A database without a local road ends here; it does not fall through to the link, even
        // when `staat.hoofd` is set.
        if (!staat.lokale_weg) return fout(onbekend_commando(naam));
        return staat.lokale_weg(*staat.database, staat.aanroeper, naam, args);
    }
    if (staat.hoofd) {
        if (!staat.doorstuur_weg) return fout(niet_gekoppeld_tekst());
        return staat.doorstuur_weg(*staat.hoofd, naam, args);
    }
    return fout(staat.geen_gegevens_tekst());
}

}  // namespace

Uitkomst<Json> opdracht_lokaal_of_hoofd(const PlatformStaat& staat, std::string_view naam, const Json& args) {
    return route(staat, naam, args);
}

Uitkomst<Json> opdracht_route_uitvoeren(const std::shared_ptr<PlatformStaat>& staat, std::string_view naam,
                                        const Json& args) {
    // The handle is dereferenced unchecked, so it must not be null.
    return route(*staat, naam, args);
}

std::string niet_gekoppeld_tekst() { return std::string(tekst(NIET_GEKOPPELD)); }

std::string PlatformStaat::geen_gegevens_tekst() const { return niet_gekoppeld_tekst(); }

Uitkomst<void> rechten_eis(const PlatformStaat& staat, std::string_view recht) {
    if (!staat.database && !staat.hoofd) return gelukt();
    // Only success or failure counts: the Json answered is dropped, so a refusal has to arrive as
    // an error.
    auto r = route(staat, "rechten_eis", Json{{"wat", std::string(recht)}});
    if (!r) return fout(r.error());
    return gelukt();
}

}  // namespace vz
