#include "mail/direct_mail.h"

#include "platform/bestandsopdracht.h"
#include "platform/staat.h"

namespace vz {

namespace {

Uitkomst<OpgehaaldBestand> ophalen(const PlatformStaat& staat, std::int64_t id) {
    return bestand_ophalen(staat, "algemeen_document", Json{{"id", id}});
}

Uitkomst<Json> algemeen_document_open(DirectContext& c) {
    auto id = c.args.geheel("id");
    if (!id) return fout(id.error());
    auto b = ophalen(*c.staat, *id);
    if (!b) return fout(b.error());
    if (auto r = bestand_tijdelijk_openen(*b, "algemeen", std::to_string(*id)); !r) return fout(r.error());
    return Json();
}

Uitkomst<Json> algemeen_document_bewaar(DirectContext& c) {
    auto id = c.args.geheel("id");
    if (!id) return fout(id.error());
    auto b = ophalen(*c.staat, *id);
    if (!b) return fout(b.error());
    auto pad = bestand_in_downloads(*b);
    if (!pad) return fout(pad.error());
    return Json(*pad);
}

}  // namespace

Uitkomst<std::vector<MailBijlage>> algemene_documenten_ophalen(const PlatformStaat& staat,
                                                                const std::vector<std::int64_t>& ids) {
    std::vector<MailBijlage> uit;
    for (auto id : ids) {
        auto b = ophalen(staat, id);
        if (!b) return fout(b.error());
        uit.push_back(MailBijlage{std::move(b->naam), std::move(b->inhoud)});
    }
    return uit;
}

void registreer_direct_mail(DirectRegister& r) {
    r.voeg_toe("algemeen_document_open", DirectSoort::Blokkerend, algemeen_document_open, true);
    r.voeg_toe("algemeen_document_bewaar", DirectSoort::Blokkerend, algemeen_document_bewaar, true);
}

}  // namespace vz
