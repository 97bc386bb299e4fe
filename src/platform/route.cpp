#include "platform/route.h"

#include <mutex>

#include "kern/dispatcher.h"
#include "kern/taal.h"

namespace vz {

namespace {

constexpr Drietal NIET_GEKOPPELD{"Deze werkplek is nog niet gekoppeld aan een hoofdcomputer.",
                                 "This workstation is not yet linked to a main computer.",
                                 "Dieser Arbeitsplatz ist noch nicht mit einem Hauptcomputer gekoppelt."};

std::mutex wegen_slot;
LokaleWeg lokale_weg;
DoorstuurWeg doorstuur_weg;

Uitkomst<Json> route(const PlatformStaat& staat, std::string_view naam, const Json& args) {
    if (staat.database) {
        LokaleWeg w;
        {
            std::lock_guard l(wegen_slot);
            w = lokale_weg;
        }
        if (!w) return fout(onbekend_commando(naam));
        return w(*staat.database, staat.aanroeper, naam, args);
    }
    if (staat.hoofd) {
        DoorstuurWeg w;
        {
            std::lock_guard l(wegen_slot);
            w = doorstuur_weg;
        }
        if (!w) return fout(niet_gekoppeld_tekst());
        return w(*staat.hoofd, naam, args);
    }
    return fout(staat.geen_gegevens_tekst());
}

}  // namespace

void lokale_weg_zetten(LokaleWeg w) {
    std::lock_guard l(wegen_slot);
    lokale_weg = std::move(w);
}

void doorstuur_weg_zetten(DoorstuurWeg w) {
    std::lock_guard l(wegen_slot);
    doorstuur_weg = std::move(w);
}

Uitkomst<Json> opdracht_lokaal_of_hoofd(const PlatformStaat& staat, std::string_view naam, const Json& args) {
    return route(staat, naam, args);
}

Uitkomst<Json> opdracht_route_uitvoeren(const std::shared_ptr<PlatformStaat>& staat, std::string_view naam,
                                        const Json& args) {
    return route(*staat, naam, args);
}

std::string niet_gekoppeld_tekst() { return std::string(tekst(NIET_GEKOPPELD)); }

std::string PlatformStaat::geen_gegevens_tekst() const { return niet_gekoppeld_tekst(); }

Uitkomst<void> rechten_eis(const PlatformStaat& staat, std::string_view recht) {
    if (!staat.database && !staat.hoofd) return gelukt();
    auto r = route(staat, "rechten_eis", Json{{"wat", std::string(recht)}});
    if (!r) return fout(r.error());
    return gelukt();
}

}  // namespace vz
