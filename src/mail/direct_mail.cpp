#include "mail/direct_mail.h"

#include "platform/bestandsopdracht.h"
#include "platform/staat.h"

namespace vz {

namespace {

Uitkomst<OpgehaaldBestand> ophalen(const PlatformStaat& staat, std::int64_t id) {
    return bestand_ophalen(staat, "algemeen_document", Json{{"id", id}});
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
    bestandsopdrachten_registreren(r, "algemeen_document_open", "algemeen_document_bewaar", "algemeen_document",
                                   "algemeen");
}

}  // namespace vz
