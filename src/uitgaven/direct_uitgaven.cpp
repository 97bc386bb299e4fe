#include "uitgaven/direct_uitgaven.h"

#include "platform/bestandsopdracht.h"
#include "platform/staat.h"

namespace vz {

namespace {

// The attachment's stored name comes from outside senders (received e-invoices, scans); the
// shared steps use only its checked last component as a file name.
Uitkomst<OpgehaaldBestand> ophalen(const PlatformStaat& staat, std::int64_t id) {
    return bestand_ophalen(staat, "uitgavebijlage", Json{{"id", id}});
}

Uitkomst<Json> uitgavebijlage_open(DirectContext& c) {
    auto id = c.args.geheel("id");
    if (!id) return fout(id.error());
    auto b = ophalen(*c.staat, *id);
    if (!b) return fout(b.error());
    if (auto r = bestand_tijdelijk_openen(*b, "uitgaven", std::to_string(*id)); !r) return fout(r.error());
    return Json();
}

Uitkomst<Json> uitgavebijlage_bewaar(DirectContext& c) {
    auto id = c.args.geheel("id");
    if (!id) return fout(id.error());
    auto b = ophalen(*c.staat, *id);
    if (!b) return fout(b.error());
    auto pad = bestand_in_downloads(*b);
    if (!pad) return fout(pad.error());
    return Json(*pad);
}

}  // namespace

void registreer_direct_uitgaven(DirectRegister& r) {
    r.voeg_toe("uitgavebijlage_open", DirectSoort::Blokkerend, uitgavebijlage_open, true);
    r.voeg_toe("uitgavebijlage_bewaar", DirectSoort::Blokkerend, uitgavebijlage_bewaar, true);
}

}  // namespace vz
