/*
 * Fetches a stored file by its id and hands it to the desktop, either opened from a temporary
 * folder or saved in Downloads. Both registered handlers read the id, let bestand_ophalen build an
 * OpgehaaldBestand, and pass that to one of the two writers. No state is kept between calls. Apart
 * from showing a saved download, a failed step ends the command with that step's own error.
 */
#include "platform/bestandsopdracht.h"

#include "kern/base64.h"
#include "kern/upload.h"
#include "platform/bestanden.h"
#include "platform/direct.h"
#include "platform/mappen.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "platform/tijdelijk.h"

namespace vz {

namespace {

// An answer that is no object, a missing field and a value of another type all give an empty
// string, so a malformed answer throws nothing here.
std::string tekstveld(const Json& a, const char* k) {
    return a.is_object() && a.contains(k) && a[k].is_string() ? a[k].get<std::string>() : std::string();
}

}  // namespace

Uitkomst<OpgehaaldBestand> bestand_ophalen(const PlatformStaat& staat, std::string_view opdracht, const Json& args) {
    auto a = opdracht_lokaal_of_hoofd(staat, opdracht, args);
    if (!a) return fout(a.error());
    auto bytes = base64_decoderen(tekstveld(*a, "data"));
    if (!bytes) return fout(bytes.error());
    auto naam = bestandsnaam_controleren(tekstveld(*a, "naam"));
    if (!naam) return fout(naam.error());
    return OpgehaaldBestand{std::move(*naam), std::move(*bytes)};
}

Uitkomst<void> bestand_tijdelijk_openen(const OpgehaaldBestand& b, const std::string& soort, const std::string& sub) {
    auto map = tijdelijke_map(soort);
    if (!map) return fout(map.error());
    // An earlier copy is replaced, so `sub` must keep records apart: scan.pdf of ids 7 and 8 lands
    // in 7/scan.pdf and 8/scan.pdf.
    auto pad = bestand_schrijven((*map / sub).string(), b.naam, b.inhoud, false, true);
    if (!pad) return fout(pad.error());
    return map_tonen_in_verkenner(*pad, false);
}

Uitkomst<std::string> bestand_in_downloads(const OpgehaaldBestand& b) {
    auto map = downloadmap();
    if (!map) return fout(map.error());
    // With offerte.pdf already present this becomes "offerte (1).pdf", so the answered path can
    // end in another name than b.naam.
    auto pad = bestand_schrijven(map->string(), b.naam, b.inhoud, true, true);
    if (!pad) return fout(pad.error());
    (void)map_tonen_in_verkenner(*pad, true);  // the file is saved; a file manager that fails is no failure
    return pad;
}

void bestandsopdrachten_registreren(DirectRegister& r, const std::string& open, const std::string& bewaar,
                                    const std::string& opdracht, const std::string& soort) {
    // The handlers copy the strings they capture, because these reference parameters may be gone
    // by the time a command runs.
    r.voeg_toe(
        open, DirectSoort::Blokkerend,
        [opdracht, soort](DirectContext& c) -> Uitkomst<Json> {
            auto id = c.args.geheel("id");
            if (!id) return fout(id.error());
            auto b = bestand_ophalen(*c.staat, opdracht, Json{{"id", *id}});
            if (!b) return fout(b.error());
            if (auto t = bestand_tijdelijk_openen(*b, soort, std::to_string(*id)); !t) return fout(t.error());
            return Json();
        },
        true);
    r.voeg_toe(
        bewaar, DirectSoort::Blokkerend,
        [opdracht](DirectContext& c) -> Uitkomst<Json> {
            auto id = c.args.geheel("id");
            if (!id) return fout(id.error());
            auto b = bestand_ophalen(*c.staat, opdracht, Json{{"id", *id}});
            if (!b) return fout(b.error());
            auto pad = bestand_in_downloads(*b);
            if (!pad) return fout(pad.error());
            return Json(*pad);
        },
        true);
}

}  // namespace vz
