#include "uitgaven/direct_uitgaven.h"

#include "kern/base64.h"
#include "mail/direct_mail.h"
#include "mail/upload.h"
#include "platform/bestanden.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "platform/tijdelijk.h"

namespace vz {

namespace {

struct Bijlage {
    std::string naam = {};
    std::vector<std::uint8_t> bytes = {};
};

std::string tekstveld(const Json& a, const char* k) {
    return a.is_object() && a.contains(k) && a[k].is_string() ? a[k].get<std::string>() : std::string();
}

// The attachment along the routing; its stored name comes from outside senders (received
// e-invoices, scans), so only its checked last component is ever used as a file name.
Uitkomst<Bijlage> ophalen(const PlatformStaat& staat, std::int64_t id) {
    auto a = opdracht_lokaal_of_hoofd(staat, "uitgavebijlage", Json{{"id", id}});
    if (!a) return fout(a.error());
    auto bytes = base64_decoderen(tekstveld(*a, "data"));
    if (!bytes) return fout(bytes.error());
    auto naam = bestandsnaam_controleren(tekstveld(*a, "naam"));
    if (!naam) return fout(naam.error());
    return Bijlage{std::move(*naam), std::move(*bytes)};
}

Uitkomst<Json> uitgavebijlage_open(DirectContext& c) {
    auto id = c.args.geheel("id");
    if (!id) return fout(id.error());
    auto b = ophalen(*c.staat, *id);
    if (!b) return fout(b.error());
    auto soort = tijdelijke_map("uitgaven");
    if (!soort) return fout(soort.error());
    auto pad = bestand_schrijven((*soort / std::to_string(*id)).string(), b->naam, b->bytes, false);
    if (!pad) return fout(pad.error());
    if (auto r = map_tonen_in_verkenner(*pad, false); !r) return fout(r.error());
    return Json();
}

Uitkomst<Json> uitgavebijlage_bewaar(DirectContext& c) {
    auto id = c.args.geheel("id");
    if (!id) return fout(id.error());
    auto map = downloadmap();
    if (!map) return fout("unknown path");
    auto b = ophalen(*c.staat, *id);
    if (!b) return fout(b.error());
    auto pad = bestand_schrijven(*map, b->naam, b->bytes, true);
    if (!pad) return fout(pad.error());
    (void)map_tonen_in_verkenner(*pad, true);  // the copy is saved either way
    return Json(*pad);
}

}  // namespace

void registreer_direct_uitgaven(DirectRegister& r) {
    r.voeg_toe("uitgavebijlage_open", DirectSoort::Blokkerend, uitgavebijlage_open, true);
    r.voeg_toe("uitgavebijlage_bewaar", DirectSoort::Blokkerend, uitgavebijlage_bewaar, true);
}

}  // namespace vz
