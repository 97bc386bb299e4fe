#include "klant/direct_klant.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "kern/base64.h"
#include "klant/bijlage.h"
#include "platform/bestanden.h"
#include "platform/mappen.h"
#include "platform/route.h"
#include "platform/tijdelijk.h"

namespace vz {

namespace {

Uitkomst<Json> bijlage_open(DirectContext& c) {
    auto id = c.args.geheel("klantId");
    if (!id) return fout(id.error());
    auto naam = c.args.tekst("naam");
    if (!naam) return fout(naam.error());
    auto map = tijdelijke_map("bijlagen");
    if (!map) return fout(map.error());
    auto pad = bijlage_naar_bestand(c.staat, *id, *naam, (*map / std::to_string(*id)).string(), false);
    if (!pad) return fout(pad.error());
    if (auto r = map_tonen_in_verkenner(*pad, false); !r) return fout(r.error());
    return Json();
}

Uitkomst<Json> bijlage_bewaar(DirectContext& c) {
    auto id = c.args.geheel("klantId");
    if (!id) return fout(id.error());
    auto naam = c.args.tekst("naam");
    if (!naam) return fout(naam.error());
    auto map = downloadmap();
    if (!map) return fout(map.error());
    auto pad = bijlage_naar_bestand(c.staat, *id, *naam, map->string(), true);
    if (!pad) return fout(pad.error());
    (void)map_tonen_in_verkenner(*pad, true);  // the file is saved; a file manager that fails is no failure
    return Json(*pad);
}

}  // namespace

Uitkomst<std::string> bijlage_naar_bestand(const std::shared_ptr<PlatformStaat>& staat, std::int64_t klant_id,
                                           const std::string& naam, const std::string& map, bool uniek) {
    auto a = opdracht_route_uitvoeren(staat, "bijlage_get", Json{{"klantId", klant_id}, {"naam", naam}});
    if (!a) return fout(a.error());
    const Json data = a->is_object() ? a->value("data", Json()) : Json();
    auto bytes = base64_decoderen(data.is_string() ? data.get<std::string>() : std::string());
    if (!bytes) return fout(bytes.error());
    // The name sent with the request, not the reply's: it is checked here, on the computer
    // that writes the file, whatever a main computer answered.
    auto schoon = bestandsnaam_controleren(naam);
    if (!schoon) return fout(schoon.error());
    // An attachment from the database is the user's alone and never a program to run.
    return bestand_schrijven(map, *schoon, *bytes, uniek, true);
}

void registreer_direct_klant(DirectRegister& r) {
    r.voeg_toe("bijlage_open", DirectSoort::Blokkerend, bijlage_open, true);
    r.voeg_toe("bijlage_bewaar", DirectSoort::Blokkerend, bijlage_bewaar, true);
}

}  // namespace vz
