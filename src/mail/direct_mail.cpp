#include "mail/direct_mail.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kern/base64.h"
#include "platform/bestanden.h"
#include "platform/mappen.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "platform/tijdelijk.h"
#include "kern/upload.h"

namespace vz {

namespace {

std::string tekstveld(const Json& antwoord, const char* sleutel) {
    if (!antwoord.is_object() || !antwoord.contains(sleutel) || !antwoord[sleutel].is_string()) return "";
    return antwoord[sleutel].get<std::string>();
}

// "$HOME/x" or "/abs" from a line XDG_DOWNLOAD_DIR="..." of user-dirs.dirs.
// Fetch, decode and name one general document.
Uitkomst<MailBijlage> ophalen(const PlatformStaat& staat, std::int64_t id) {
    auto a = opdracht_lokaal_of_hoofd(staat, "algemeen_document", Json{{"id", id}});
    if (!a) return fout(a.error());
    auto bytes = base64_decoderen(tekstveld(*a, "data"));
    if (!bytes) return fout(bytes.error());
    auto naam = bestandsnaam_controleren(tekstveld(*a, "naam"));
    if (!naam) return fout(naam.error());
    return MailBijlage{std::move(*naam), std::move(*bytes)};
}

// The file is for this user only: no other user and no execute bit.
Uitkomst<std::string> prive_schrijven(const std::string& map, const MailBijlage& b, bool uniek) {
    return bestand_schrijven(map, b.naam, b.bytes, uniek, true);
}

Uitkomst<Json> algemeen_document_open(DirectContext& c) {
    auto id = c.args.geheel("id");
    if (!id) return fout(id.error());
    auto b = ophalen(*c.staat, *id);
    if (!b) return fout(b.error());
    auto soort = tijdelijke_map("algemeen");
    if (!soort) return fout(soort.error());
    auto pad = prive_schrijven((*soort / std::to_string(*id)).string(), *b, false);
    if (!pad) return fout(pad.error());
    if (auto r = map_tonen_in_verkenner(*pad, false); !r) return fout(r.error());
    return Json();
}

Uitkomst<Json> algemeen_document_bewaar(DirectContext& c) {
    auto id = c.args.geheel("id");
    if (!id) return fout(id.error());
    auto map = downloadmap();
    if (!map) return fout(map.error());
    auto b = ophalen(*c.staat, *id);
    if (!b) return fout(b.error());
    auto pad = prive_schrijven(map->string(), *b, true);
    if (!pad) return fout(pad.error());
    (void)map_tonen_in_verkenner(*pad, true);  // the file is saved either way
    return Json(*pad);
}

}  // namespace

Uitkomst<std::vector<MailBijlage>> algemene_documenten_ophalen(const PlatformStaat& staat,
                                                                const std::vector<std::int64_t>& ids) {
    std::vector<MailBijlage> uit;
    for (auto id : ids) {
        auto b = ophalen(staat, id);
        if (!b) return fout(b.error());
        uit.push_back(std::move(*b));
    }
    return uit;
}

void registreer_direct_mail(DirectRegister& r) {
    r.voeg_toe("algemeen_document_open", DirectSoort::Blokkerend, algemeen_document_open, true);
    r.voeg_toe("algemeen_document_bewaar", DirectSoort::Blokkerend, algemeen_document_bewaar, true);
}

}  // namespace vz
